// The configurator's factory and objects as methods on the session bus.
#include "client/product_configurator.h"

#include <memory>

#include "client/automation_server.h"

namespace {

using ovui::BusCall;
using ovui::BusMethod;
using ovui::BusReply;

// The object until its release; the methods keep the holder, which the release empties.
using Holder = std::shared_ptr<std::unique_ptr<COVOleProductConfiguratorInterface>>;

// These readers do not check the argument count, and std::get throws when the type differs, so the
// index and type must agree with the method's input signature.
bool Flag(const BusCall& call, size_t k) { return std::get<bool>(call.args[k]); }
int16_t Short(const BusCall& call, size_t k) { return std::get<int16_t>(call.args[k]); }
const std::string& Text(const BusCall& call, size_t k) { return std::get<std::string>(call.args[k]); }

// The values must come in the order and types of the method's output signature.
BusReply Answer(std::vector<ovui::BusValue> results) {
    BusReply reply;
    reply.results = std::move(results);
    return reply;
}

// The object's methods: the result first, the status last.
std::vector<BusMethod> ObjectMethods(const Holder& holder) {
    // Captures the holder by value, so each method shares it. The object is looked up at every
    // call and must not have been released by then.
    auto object = [holder]() -> COVOleProductConfiguratorInterface& { return **holder; };
    return {
        {"ConfigurationDone", "b", "b",
         [object](const BusCall& c) { return Answer({object().ConfigurationDone(Flag(c, 0)) != 0}); }},
        {"GetModelName", "", "bsn",
         [object](const BusCall&) {
             std::string name;
             int16_t status = -1;
             // Compared with 0 to make a real bool, as the "b" in the signature requires; the
             // facade returns int.
             const bool ok = object().GetModelName(name, status) != 0;
             return Answer({ok, name, status});
         }},
        {"GetOrvaneContextInfo", "b", "bssn",
         [object](const BusCall& c) {
             std::string key, value;
             int16_t status = -1;
             const bool ok = object().GetOrvaneContextInfo(Flag(c, 0), key, value, status) != 0;
             return Answer({ok, key, value, status});
         }},
        {"GetOrvaneInitialLineItemCount", "", "n",
         [object](const BusCall&) { return Answer({object().GetOrvaneInitialLineItemCount()}); }},
        {"GetOrvaneInitialLineItem", "b", "bssssn",
         [object](const BusCall& c) {
             std::string product, config, quantity, rowId;
             int16_t status = -1;
             // The output "bssssn" is the result, then product, configuration, quantity and row
             // id, then the status.
             const bool ok =
                 object().GetOrvaneInitialLineItem(Flag(c, 0), product, config, quantity, rowId, status) != 0;
             return Answer({ok, product, config, quantity, rowId, status});
         }},
        {"SetOrvaneLineItem", "bnsssss", "bn",
         [object](const BusCall& c) {
             int16_t status = -1;
             // The input "bnsssss" maps to argument 0 for validity, 1 for the line status and 2 to
             // 6 for product, configuration, quantity, row id and error text.
             const bool ok = object().SetOrvaneLineItem(Flag(c, 0), Short(c, 1), Text(c, 2), Text(c, 3), Text(c, 4),
                                                        Text(c, 5), Text(c, 6), status) != 0;
             return Answer({ok, status});
         }},
        {"IsVerifyMode", "", "b", [object](const BusCall&) { return Answer({object().IsVerifyMode() != 0}); }},
    };
}

BusReply CreateObject(const std::string& caller) {
    // Two levels of pointer are needed because the method closures share the outer one. Resetting
    // the inner one destroys the object, and so gives back its application lock, even while
    // closures still hold the holder.
    auto holder = std::make_shared<std::unique_ptr<COVOleProductConfiguratorInterface>>(
        std::make_unique<COVOleProductConfiguratorInterface>());
    const std::string path = OVHandOutObject(kConfiguratorPath, kConfiguratorInterface, ObjectMethods(holder), caller,
                                             [holder] { holder->reset(); });
    // An empty path means the object was not handed out, so the caller gets a D-Bus error instead
    // of a path.
    if (path.empty()) return BusReply::Error("org.freedesktop.DBus.Error.Failed", "the object could not be served");
    // Wrapped in BusPath so that the reply carries an object path and not a plain string.
    return Answer({ovui::BusPath{path}});
}

}  // namespace

bool OVServeProductConfigurator(std::string& error) {
    // Registers only the factory; a configurator object is made when a caller invokes
    // CreateObject.
    return OVServeAutomationFactory(kConfiguratorPath, kConfiguratorInterface, &CreateObject, error);
}
