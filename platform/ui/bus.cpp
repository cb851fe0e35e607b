/*
 * Answers method calls on the session bus from a table of functions per object path. Serve wraps
 * the methods in a node and registers it with Qt; an arriving call is checked there for a live
 * path, the caller's user, the owner, the method and the argument types, in that order, then its
 * arguments are converted, the function runs and the results or the error go back. One shared
 * state holds nodes, watches, cached users and the count of running calls. It has no lock, so
 * everything must stay on one thread.
 */
#include "platform/ui/bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <unistd.h>

#include <cstdio>
#include <map>

namespace ovui {
namespace {

// The types of a signature, one entry each ("as" is one).
std::vector<std::string> SplitSignature(const std::string& signature) {
    // "sasi" gives s, as and i: an 'a' takes the next character with it. An 'a' at the very end
    // stands as its own entry.
    std::vector<std::string> types;
    for (size_t i = 0; i < signature.size(); ++i) {
        if (signature[i] == 'a' && i + 1 < signature.size()) {
            types.push_back(signature.substr(i, 2));
            ++i;
        } else {
            types.emplace_back(1, signature[i]);
        }
    }
    return types;
}

std::string BusUtf8(const QString& text) { return text.toUtf8().toStdString(); }

std::vector<std::string> Utf8List(const QStringList& list) {
    std::vector<std::string> texts;
    texts.reserve(size_t(list.size()));
    for (const QString& text : list) texts.push_back(BusUtf8(text));
    return texts;
}

QStringList QtList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list << QString::fromStdString(text);
    return list;
}

// A variant argument's content: texts as they are, anything else by its signature.
BusValue FromVariant(const QVariant& inner) {
    // The type is compared, not tried, because QVariant would convert a number to text without
    // complaint. A variant holding true thus becomes BusOther with signature b.
    if (inner.metaType() == QMetaType::fromType<QString>()) return BusUtf8(inner.toString());
    if (inner.metaType() == QMetaType::fromType<QStringList>()) return Utf8List(inner.toStringList());
    if (inner.metaType() == QMetaType::fromType<QDBusArgument>())
        return BusOther{BusUtf8(inner.value<QDBusArgument>().currentSignature())};
    const char* signature = QDBusMetaType::typeToSignature(inner.metaType());
    return BusOther{signature ? signature : ""};
}

// type is one entry of the method's in-signature, which the call's own signature has already
// matched, so the conversions find the type they expect. What none of the tests takes is handled
// as v.
BusValue BusFromQt(const QVariant& value, const std::string& type) {
    if (type == "b") return value.toBool();
    if (type == "n") return static_cast<int16_t>(value.value<short>());
    if (type == "i") return static_cast<int32_t>(value.toInt());
    if (type == "s") return BusUtf8(value.toString());
    if (type == "as") return Utf8List(value.toStringList());
    if (type == "o") return BusPath{BusUtf8(value.value<QDBusObjectPath>().path())};
    return FromVariant(value.value<QDBusVariant>().variant());
}

QVariant BusToQt(const BusValue& value) {
    struct Visit {
        QVariant operator()(bool v) const { return QVariant(v); }
        // The short is kept as such: QtDBus picks the wire type from the C++ type, and an int
        // would go out as i where the method promises n.
        QVariant operator()(int16_t v) const { return QVariant::fromValue(short(v)); }
        QVariant operator()(int32_t v) const { return QVariant(int(v)); }
        QVariant operator()(const std::string& v) const { return QString::fromStdString(v); }
        QVariant operator()(const std::vector<std::string>& v) const { return QtList(v); }
        QVariant operator()(const BusPath& v) const {
            return QVariant::fromValue(QDBusObjectPath(QString::fromStdString(v.path)));
        }
        // Only the signature of such a value is known, so there is no content to send and an empty
        // text goes out.
        QVariant operator()(const BusOther&) const { return QString(); }
    };
    return std::visit(Visit{}, value);
}

struct BusState {
    // The node serving each path. Only the entry here makes a node live: one that has been taken
    // out may still exist until its deferred deletion.
    std::map<std::string, class BusNode*> nodes;
    std::map<std::string, uint32_t> callerUsers;  // unique names never come back
    struct Watch {
        std::string caller;
        std::function<void()> gone;
    };
    std::map<int, Watch> watches;
    int nextWatch = 1;
    QDBusServiceWatcher* watcher = nullptr;
    SessionBus::Log log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    int64_t servedUser = -1;
    // Nesting depth of running methods: a method whose modal loop lets in another call makes it 2.
    int callsRunning = 0;
    std::vector<std::function<void()>> afterCalls;
};

BusState& TheBusState() {
    static BusState* state = new BusState;  // reachable to the end: nodes may outlive statics
    return *state;
}

QDBusConnection SessionConnection() { return QDBusConnection::sessionBus(); }

// The caller's user number from the bus, asked once per caller; false when the bus does not say.
bool CallerUser(const QString& caller, uint32_t& uid) {
    // The bus is asked with a blocking call, so a caller's number is remembered. A failed answer
    // is not stored, and the next call asks again.
    BusState& state = TheBusState();
    const std::string key = BusUtf8(caller);
    if (auto it = state.callerUsers.find(key); it != state.callerUsers.end()) {
        uid = it->second;
        return true;
    }
    QDBusReply<uint> reply = SessionConnection().interface()->serviceUid(caller);
    if (!reply.isValid()) return false;
    uid = reply.value();
    state.callerUsers[key] = uid;
    return true;
}

// One served object. As a virtual object it receives the raw messages of its path and finds the
// method by name at run time, so no Qt class with slots is needed per interface. Unserve takes it
// out of the state first and deletes it later.
class BusNode : public QDBusVirtualObject {
public:
    BusNode(std::string path, std::string interface, std::vector<BusMethod> methods, std::string owner)
        : m_path(std::move(path)),
          m_interface(std::move(interface)),
          m_methods(std::move(methods)),
          m_owner(std::move(owner)) {}

    QString introspect(const QString&) const override {
        QString xml = QStringLiteral("<interface name=\"%1\">").arg(QString::fromStdString(m_interface));
        for (const BusMethod& method : m_methods) {
            xml += QStringLiteral("<method name=\"%1\">").arg(QString::fromStdString(method.name));
            for (const std::string& type : SplitSignature(method.in))
                xml += QStringLiteral("<arg type=\"%1\" direction=\"in\"/>").arg(QString::fromStdString(type));
            for (const std::string& type : SplitSignature(method.out))
                xml += QStringLiteral("<arg type=\"%1\" direction=\"out\"/>").arg(QString::fromStdString(type));
            xml += QStringLiteral("</method>");
        }
        return xml + QStringLiteral("</interface>");
    }

    // Returning true tells Qt the call has been dealt with, so each path that does so has sent an
    // answer first; false leaves the message to Qt.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        BusState& state = TheBusState();
        // A call queued before the path was given up reaches the node after what its methods
        // serve has gone: it is answered as for an unknown object.
        if (auto it = state.nodes.find(m_path); it == state.nodes.end() || it->second != this) {
            connection.send(message.createErrorReply(
                QDBusError::UnknownObject, QStringLiteral("No object at %1").arg(QString::fromStdString(m_path))));
            return true;
        }
        uint32_t uid = 0;
        const uint32_t served = state.servedUser < 0 ? uint32_t(getuid()) : uint32_t(state.servedUser);
        // uid stays 0 when the bus does not tell, which could equal the served user, so known is
        // tested as well.
        const bool known = CallerUser(message.service(), uid);
        if (!known || uid != served) {
            state.log("session bus: refused " + BusUtf8(message.member()) + " on " + m_path + " from " +
                      BusUtf8(message.service()) + (known ? " of another user" : " of a user the bus does not tell"));
            connection.send(message.createErrorReply(QDBusError::AccessDenied,
                                                     QStringLiteral("Only the user's own programs are served.")));
            return true;
        }
        if (!m_owner.empty() && BusUtf8(message.service()) != m_owner) {
            state.log("session bus: refused " + BusUtf8(message.member()) + " on " + m_path + " from " +
                      BusUtf8(message.service()) + ": the object belongs to another connection");
            connection.send(message.createErrorReply(
                QDBusError::AccessDenied, QStringLiteral("The object belongs to the connection that made it.")));
            return true;
        }
        const std::string member = BusUtf8(message.member());
        const std::string interface = BusUtf8(message.interface());
        const BusMethod* method = nullptr;
        // A call may leave the interface out, and then the name alone decides. There is no break:
        // of two methods with one name the later is taken.
        if (interface.empty() || interface == m_interface)
            for (const BusMethod& candidate : m_methods)
                if (candidate.name == member) method = &candidate;
        if (!method) {
            connection.send(message.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("No method %1 on %2").arg(message.member(), QString::fromStdString(m_path))));
            return true;
        }
        // The whole signature must be equal, so a method can rely on the number and types of its
        // arguments: for "si" a call with "s" or "is" is refused.
        if (BusUtf8(message.signature()) != method->in) {
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("%1 takes (%2)").arg(message.member(), QString::fromStdString(method->in))));
            return true;
        }
        BusCall call;
        call.caller = BusUtf8(message.service());
        const std::vector<std::string> inTypes = SplitSignature(method->in);
        const QList<QVariant> args = message.arguments();
        for (size_t i = 0; i < inTypes.size() && i < size_t(args.size()); ++i)
            call.args.push_back(BusFromQt(args[qsizetype(i)], inTypes[i]));
        // The method may end this node: what the answer needs is kept first.
        const std::vector<std::string> outTypes = SplitSignature(method->out);
        // A copy, since the node and its method table may be deleted in a loop the function runs.
        // After run returns no member is read; the rest works from locals, the shared state and
        // the message.
        const std::function<BusReply(const BusCall&)> run = method->run;
        ++state.callsRunning;
        const BusReply reply = run(call);
        if (!reply.errorName.empty()) {
            connection.send(message.createErrorReply(QString::fromStdString(reply.errorName),
                                                     QString::fromStdString(reply.errorText)));
        } else {
            QList<QVariant> results;
            for (size_t i = 0; i < reply.results.size(); ++i) {
                QVariant value = BusToQt(reply.results[i]);
                // Only a place declared v is wrapped. For out-signature "sv" and the results
                // "size" and 12, the first goes as a plain text and the second as a variant
                // holding i.
                if (i < outTypes.size() && outTypes[i] == "v") value = QVariant::fromValue(QDBusVariant(value));
                results << value;
            }
            connection.send(message.createReply(results));
        }
        // Counted down after the answer is sent. A nested call goes from 2 to 1 and leaves the
        // waiting functions alone; the outermost reaches 0 and runs them.
        if (--state.callsRunning == 0) RunAfterCalls();
        return true;
    }

private:
    // What waited for the calls, each of which may ask for more.
    static void RunAfterCalls() {
        BusState& state = TheBusState();
        while (state.callsRunning == 0 && !state.afterCalls.empty()) {
            // Taken off the list before it runs: a loop inside it may serve a call whose end
            // drains the same list, and the function must not run twice.
            std::function<void()> next = std::move(state.afterCalls.front());
            state.afterCalls.erase(state.afterCalls.begin());
            next();
        }
    }

    std::string m_path;
    std::string m_interface;
    std::vector<BusMethod> m_methods;
    std::string m_owner;  // the one connection answered; empty: any of the user's
};

void CallerLeft(const QString& caller) {
    BusState& state = TheBusState();
    const std::string name = BusUtf8(caller);
    // The callbacks are gathered first and run last, when the map is no longer walked, because
    // they may add or remove watches. They run in the order of their ids.
    std::vector<std::function<void()>> gone;
    for (auto it = state.watches.begin(); it != state.watches.end();) {
        if (it->second.caller == name) {
            gone.push_back(std::move(it->second.gone));
            it = state.watches.erase(it);
        } else {
            ++it;
        }
    }
    if (state.watcher) state.watcher->removeWatchedService(caller);
    state.callerUsers.erase(name);
    for (auto& run : gone) run();
}

}  // namespace

bool SessionBus::Connected(std::string& error) {
    QDBusConnection bus = SessionConnection();
    if (bus.isConnected()) return true;
    error = "no session bus: " + BusUtf8(bus.lastError().message());
    return false;
}

bool SessionBus::OwnName(const std::string& name, std::string& error) {
    if (!Connected(error)) return false;
    QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = SessionConnection().interface()->registerService(
        QString::fromStdString(name), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        error = "the name " + name + " was refused: " + BusUtf8(reply.error().message());
        return false;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        error = "another program owns the name " + name;
        return false;
    }
    return true;
}

void SessionBus::ReleaseName(const std::string& name) {
    if (SessionConnection().isConnected())
        SessionConnection().interface()->unregisterService(QString::fromStdString(name));
}

bool SessionBus::Serve(const std::string& path, const std::string& interface, std::vector<BusMethod> methods,
                       std::string& error, const std::string& owner) {
    if (!Connected(error)) return false;
    BusState& state = TheBusState();
    if (state.nodes.count(path)) {
        error = path + " is served already";
        return false;
    }
    auto* node = new BusNode(path, interface, std::move(methods), owner);
    // The path alone is registered, not those below it. Until the call succeeds the node is this
    // function's to delete; afterwards the entry in nodes keeps it until Unserve.
    if (!SessionConnection().registerVirtualObject(QString::fromStdString(path), node)) {
        error = "the bus refused the object path " + path;
        delete node;
        return false;
    }
    state.nodes[path] = node;
    return true;
}

void SessionBus::Unserve(const std::string& path) {
    BusState& state = TheBusState();
    auto it = state.nodes.find(path);
    if (it == state.nodes.end()) return;
    // Unregistering stops new calls; one already queued still reaches the node, which finds its
    // entry missing and answers with UnknownObject.
    SessionConnection().unregisterObject(QString::fromStdString(path));
    // Later: the node may be answering the call that ends it.
    it->second->deleteLater();
    state.nodes.erase(it);
}

int SessionBus::WatchCaller(const std::string& caller, std::function<void()> gone) {
    BusState& state = TheBusState();
    if (!state.watcher) {
        state.watcher = new QDBusServiceWatcher;
        state.watcher->setConnection(SessionConnection());
        state.watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(state.watcher, &QDBusServiceWatcher::serviceUnregistered, state.watcher, &CallerLeft);
    }
    const int id = state.nextWatch++;
    // The watch is recorded and the bus watched before asking whether the caller is still there,
    // so a departure in between is not missed. If both routes report it, the second finds nothing
    // left to run.
    state.watches[id] = {caller, std::move(gone)};
    const QString name = QString::fromStdString(caller);
    state.watcher->addWatchedService(name);
    // A caller gone before the watch began is told at once, after the current call.
    if (!SessionConnection().interface()->isServiceRegistered(name).value())
        QMetaObject::invokeMethod(
            state.watcher, [name] { CallerLeft(name); }, Qt::QueuedConnection);
    return id;
}

void SessionBus::Unwatch(int id) {
    BusState& state = TheBusState();
    auto it = state.watches.find(id);
    if (it == state.watches.end()) return;
    const std::string caller = it->second.caller;
    state.watches.erase(it);
    // The bus watch is shared by the watches of one caller. With ids 1 and 2 on the same caller,
    // Unwatch(1) leaves it in place and Unwatch(2) removes it.
    for (const auto& [other, watch] : state.watches)
        if (watch.caller == caller) return;
    if (state.watcher) state.watcher->removeWatchedService(QString::fromStdString(caller));
}

int SessionBus::CallsRunning() { return TheBusState().callsRunning; }

void SessionBus::AfterCalls(std::function<void()> fn) {
    if (!fn) return;
    BusState& state = TheBusState();
    if (state.callsRunning == 0) {
        fn();
        return;
    }
    state.afterCalls.push_back(std::move(fn));
}

// An empty log brings back standard error; refusals call state.log without a test, so it must hold
// a function.
void SessionBus::SetLog(Log log) {
    TheBusState().log =
        log ? std::move(log) : [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

void SessionBus::SetServedUser(int64_t uid) { TheBusState().servedUser = uid; }

}  // namespace ovui
