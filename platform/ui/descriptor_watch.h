// A call made from the loop when a descriptor becomes readable (a started program's end).
#pragma once
#include <functional>
#include <memory>

namespace ovui {

class DescriptorWatch {
public:
    // Calls ready from the loop each time fd is readable, until the watch is destroyed; fd stays
    // the caller's.
    DescriptorWatch(int fd, std::function<void()> ready);
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ovui
