// An outside program of the first-start test: on one session-bus connection it makes the calls it
// is given, prints the first result of each (an object path or a text) on a line of its own, and
// keeps the connection, so the objects it got stay, until its standard input ends.
//   ovbuspeer SERVICE PATH INTERFACE.METHOD [ARG...] [-- PATH INTERFACE.METHOD [ARG...]]...
// ARG is string:TEXT, int16:N, boolean:true|false or objpath:PATH; a PATH (also after objpath:)
// of the form @N is the object path the N-th call answered. Exit 1, with the reason on standard
// error, when a call fails or answers a status other than 0.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

QString Resolve(const QString& path, const std::vector<QString>& answered) {
    if (!path.startsWith('@')) return path;
    const int n = path.mid(1).toInt();
    return n >= 1 && size_t(n) <= answered.size() ? answered[size_t(n) - 1] : path;
}

bool Argument(const QString& text, const std::vector<QString>& answered, QVariant& value) {
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) return false;
    const QString type = text.left(colon), rest = text.mid(colon + 1);
    if (type == "string")
        value = rest;
    else if (type == "int16")
        value = QVariant::fromValue(short(rest.toShort()));
    else if (type == "boolean")
        value = rest == "true";
    else if (type == "objpath")
        value = QVariant::fromValue(QDBusObjectPath(Resolve(rest, answered)));
    else
        return false;
    return true;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "ovbuspeer: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3) return Fail("usage: ovbuspeer SERVICE PATH INTERFACE.METHOD [ARG...] [-- ...]");
    const QString service = args.takeFirst();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return Fail("no session bus");
    std::vector<QString> answered;
    while (!args.isEmpty()) {
        QStringList call;
        while (!args.isEmpty() && args.first() != "--") call << args.takeFirst();
        if (!args.isEmpty()) args.removeFirst();
        const qsizetype dot = call.size() >= 2 ? call[1].lastIndexOf('.') : -1;
        if (dot < 0) return Fail("a call needs a path and INTERFACE.METHOD");
        QDBusMessage msg = QDBusMessage::createMethodCall(service, Resolve(call[0], answered), call[1].left(dot),
                                                          call[1].mid(dot + 1));
        QList<QVariant> values;
        for (qsizetype i = 2; i < call.size(); ++i) {
            QVariant value;
            if (!Argument(call[i], answered, value)) return Fail("not an argument: " + call[i].toStdString());
            values << value;
        }
        msg.setArguments(values);
        const QDBusMessage reply = bus.call(msg);
        const std::string what = call[1].toStdString();
        if (reply.type() != QDBusMessage::ReplyMessage)
            return Fail(what + ": " + reply.errorName().toStdString() + ": " + reply.errorMessage().toStdString());
        const QList<QVariant> results = reply.arguments();
        if (results.size() > 1 && results.last().metaType() == QMetaType::fromType<short>() &&
            results.last().value<short>() != 0)
            return Fail(what + " answered status " + std::to_string(results.last().value<short>()));
        QString first;
        if (!results.isEmpty()) {
            first = results[0].metaType() == QMetaType::fromType<QDBusObjectPath>()
                        ? results[0].value<QDBusObjectPath>().path()
                        : results[0].toString();
        }
        answered.push_back(first);
        std::printf("%s\n", first.toUtf8().constData());
        std::fflush(stdout);
    }
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
