/*
 * Plays a second program on the session bus: it turns test values into Qt ones, sends a method
 * call and turns the answer back. A peer stores only its connection's name, under which Qt keeps
 * the connection itself. Calls go out asynchronously and the wait runs this thread's events,
 * because the object called may live on the same thread and could not answer while it was blocked.
 */
#include "platform/ui/testing/bus_peer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QStringList>

namespace bustest {
namespace {

QDBusConnection PeerConnection(const std::string& name) { return QDBusConnection(QString::fromStdString(name)); }

QStringList QtTexts(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list << QString::fromStdString(text);
    return list;
}

// The C++ type inside the QVariant decides the bus type sent, so an int16_t goes in as short and
// not as int. A value of none of these types leaves the result invalid. The type letter matters
// only when it is 'v': true is then sent as a variant holding a bool.
QVariant PeerToQt(const ovui::BusValue& value, char type) {
    QVariant out;
    if (const auto* b = std::get_if<bool>(&value)) out = QVariant(*b);
    if (const auto* n = std::get_if<int16_t>(&value)) out = QVariant::fromValue(short(*n));
    if (const auto* i = std::get_if<int32_t>(&value)) out = QVariant(int(*i));
    if (const auto* s = std::get_if<std::string>(&value)) out = QString::fromStdString(*s);
    if (const auto* l = std::get_if<std::vector<std::string>>(&value)) out = QtTexts(*l);
    if (const auto* o = std::get_if<ovui::BusPath>(&value))
        out = QVariant::fromValue(QDBusObjectPath(QString::fromStdString(o->path)));
    return type == 'v' ? QVariant::fromValue(QDBusVariant(out)) : out;
}

// Variants are unwrapped by recursion, so one nested in another gives the innermost value. A type
// not handled here comes back as BusOther with Qt's name for it, which still shows that a result
// arrived.
ovui::BusValue PeerFromQt(const QVariant& value) {
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QDBusVariant>()) return PeerFromQt(value.value<QDBusVariant>().variant());
    if (type == QMetaType::fromType<bool>()) return value.toBool();
    if (type == QMetaType::fromType<short>()) return int16_t(value.value<short>());
    if (type == QMetaType::fromType<int>()) return int32_t(value.toInt());
    if (type == QMetaType::fromType<QString>()) return value.toString().toStdString();
    if (type == QMetaType::fromType<QDBusObjectPath>())
        return ovui::BusPath{value.value<QDBusObjectPath>().path().toStdString()};
    if (type == QMetaType::fromType<QStringList>()) {
        std::vector<std::string> texts;
        for (const QString& text : value.toStringList()) texts.push_back(text.toStdString());
        return texts;
    }
    return ovui::BusOther{type.name() ? type.name() : ""};
}

}  // namespace

// Wants exactly an int16_t in the last place: an int32_t 0 there also gives -32768.
int16_t BusAnswer::Status() const {
    if (results.empty()) return -32768;
    const auto* status = std::get_if<int16_t>(&results.back());
    return status ? *status : int16_t(-32768);
}

// An index past the end and a result of another type give the same placeholder.
std::string BusAnswer::Text(size_t i) const {
    const auto* text = i < results.size() ? std::get_if<std::string>(&results[i]) : nullptr;
    return text ? *text : "(no text)";
}

std::string BusAnswer::Path(size_t i) const {
    const auto* path = i < results.size() ? std::get_if<ovui::BusPath>(&results[i]) : nullptr;
    return path ? path->path : "(no path)";
}

// A missing or non-bool result also reads as false.
bool BusAnswer::Flag(size_t i) const {
    const auto* flag = i < results.size() ? std::get_if<bool>(&results[i]) : nullptr;
    return flag && *flag;
}

// Qt finds the connection by this name, so peers alive together need different names.
BusPeer::BusPeer(std::string name) : m_name(std::move(name)) {
    QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromStdString(m_name));
}

BusPeer::~BusPeer() { QDBusConnection::disconnectFromBus(QString::fromStdString(m_name)); }

bool BusPeer::Connected() const { return PeerConnection(m_name).isConnected(); }

BusAnswer BusPeer::Call(const std::string& service, const std::string& path, const std::string& iface,
                        const std::string& method, const std::string& signature,
                        const std::vector<ovui::BusValue>& args) {
    return CallLater(service, path, iface, method, signature, args)();
}

std::function<BusAnswer()> BusPeer::CallLater(const std::string& service, const std::string& path,
                                              const std::string& iface, const std::string& method,
                                              const std::string& signature, const std::vector<ovui::BusValue>& args) {
    QDBusMessage msg = QDBusMessage::createMethodCall(QString::fromStdString(service), QString::fromStdString(path),
                                                      QString::fromStdString(iface), QString::fromStdString(method));
    QList<QVariant> qtArgs;
    size_t at = 0;
    for (const ovui::BusValue& arg : args) {
        // "as" is one type: its 'a' stands for it.
        const char type = at < signature.size() ? signature[at] : 's';
        // With "sasv" the arguments start at 0, 1 and 3. Past the end of the signature the letter
        // is 's', which leaves the value unwrapped.
        at += type == 'a' ? 2 : 1;
        qtArgs << PeerToQt(arg, type);
    }
    msg.setArguments(qtArgs);
    // The 20 seconds count from here, not from the moment the returned function is called.
    QDBusPendingCall pending = PeerConnection(m_name).asyncCall(msg, 20000);
    return [pending]() mutable {
        // Waits longer than the call's own limit, so that a silent service ends as Qt's timeout
        // error. If the call is still unfinished, reply() gives an invalid message, which the
        // check below also reports as an error.
        ServeUntil([&] { return pending.isFinished(); }, 25000);
        BusAnswer answer;
        const QDBusMessage reply = pending.reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            answer.error = true;
            answer.errorName = reply.errorName().toStdString();
            answer.errorText = reply.errorMessage().toStdString();
            return answer;
        }
        for (const QVariant& value : reply.arguments()) answer.results.push_back(PeerFromQt(value));
        return answer;
    };
}

// The peer must be connected, since interface() is null otherwise.
bool BusPeer::NameOwned(const std::string& name) {
    return PeerConnection(m_name).interface()->isServiceRegistered(QString::fromStdString(name)).value();
}

bool BusPeer::OwnName(const std::string& name) {
    return PeerConnection(m_name).registerService(QString::fromStdString(name));
}

void BusPeer::ReleaseName(const std::string& name) {
    PeerConnection(m_name).unregisterService(QString::fromStdString(name));
}

// done is asked before any event is served, so a condition that already holds returns at once. It
// is asked once more at the end, which counts a change made by the last batch of events.
bool BusPeer::ServeUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace bustest
