/*
 * Hands a descriptor to a Qt read notifier and forwards its activations to the callback, which
 * stops when the watch destroys the notifier.
 */
#include "platform/ui/descriptor_watch.h"

#include <QSocketNotifier>

namespace ovui {

struct DescriptorWatch::Impl {
    QSocketNotifier notifier;
    Impl(int fd) : notifier(fd, QSocketNotifier::Read) {}
};

DescriptorWatch::DescriptorWatch(int fd, std::function<void()> ready) : m_impl(std::make_unique<Impl>(fd)) {
    QObject::connect(&m_impl->notifier, &QSocketNotifier::activated, [ready = std::move(ready)] { ready(); });
}

DescriptorWatch::~DescriptorWatch() = default;

}  // namespace ovui
