// ovconfigurator: the product configurator the client starts for a quote, a simulator of our own.
// It is started as "DummyArg MODEL [/Verify]", reads what its model file says the configuration
// gives back, reaches the client's configurator object on the session bus, reads the model name,
// the context and the sent lines, hands back the lines and says it is done.
//
// The model file, one directive a line ('#' starts a comment):
//   accept yes|no              whether the configuration is accepted (yes unless said)
//   change ROWID FIELDS        the sent line comes back with these fields changed
//   drop ROWID                 the sent line does not come back
//   new FIELDS                 a line that was not sent comes back
//   transcript NAME            what was read and answered is written to NAME beside the model
// FIELDS are "field=value" pairs split by ';': product, config, quantity, error (the line's error
// text), status (the line status handed over, 105 unless said) and valid (1 unless said). Sent
// lines the model does not name come back as they were sent.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const kService = "OrvaneAppServer.ApplicationObject";
const char* const kFactory = "/OrvaneProductConfigurator";
const char* const kInterface = "OrvaneAppServer.ProductConfigurator";

struct LineSpec {
    QString rowId;
    std::map<QString, QString> fields;
};

struct Model {
    bool accept = true;
    QString transcript;
    std::vector<LineSpec> changed;
    std::vector<QString> dropped;
    std::vector<LineSpec> added;
};

std::map<QString, QString> Fields(const QString& text) {
    std::map<QString, QString> fields;
    for (const QString& pair : text.split(';', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0) continue;
        fields[pair.left(eq).trimmed()] = pair.mid(eq + 1).trimmed();
    }
    return fields;
}

std::optional<Model> ReadModel(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = "cannot read the model " + path;
        return std::nullopt;
    }
    Model model;
    QTextStream in(&file);
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QString verb = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1).trimmed();
        if (verb == "accept") {
            model.accept = rest == "yes";
        } else if (verb == "transcript") {
            // A plain name: the transcript stays beside the model.
            if (rest.isEmpty() || rest.contains('/') || rest == "." || rest == "..") {
                error = QString("line %1: the transcript must be a plain file name").arg(number);
                return std::nullopt;
            }
            model.transcript = QFileInfo(path).dir().filePath(rest);
        } else if (verb == "change" && !rest.isEmpty()) {
            model.changed.push_back({rest.section(' ', 0, 0), Fields(rest.section(' ', 1))});
        } else if (verb == "drop" && !rest.isEmpty()) {
            model.dropped.push_back(rest);
        } else if (verb == "new") {
            model.added.push_back({QString(), Fields(rest)});
        } else {
            error = QString("line %1: not understood: %2").arg(number).arg(line);
            return std::nullopt;
        }
    }
    return model;
}

class Client {
public:
    explicit Client(QDBusConnection bus) : m_bus(std::move(bus)) {}

    // The reply's arguments; false with the error told when the call failed.
    bool Call(const QString& path, const char* method, const QList<QVariant>& args, QList<QVariant>& results) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kInterface, method);
        call.setArguments(args);
        const QDBusMessage reply = m_bus.call(call);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "ovconfigurator: %s failed: %s\n", method, qPrintable(reply.errorMessage()));
            return false;
        }
        results = reply.arguments();
        return true;
    }

private:
    QDBusConnection m_bus;
};

struct SentLine {
    QString product, config, quantity, rowId;
};

int Run(const QString& modelPath, const QStringList& args) {
    QString error;
    const std::optional<Model> model = ReadModel(modelPath, error);
    if (!model) {
        std::fprintf(stderr, "ovconfigurator: %s\n", qPrintable(error));
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "ovconfigurator: no session bus\n");
        return 3;
    }
    Client client(bus);
    QStringList transcript{"program " + QCoreApplication::applicationFilePath(), "args " + args.join(' ')};
    QList<QVariant> r;
    if (!client.Call(kFactory, "CreateObject", {}, r) || r.size() != 1) return 3;
    const QString object = r[0].value<QDBusObjectPath>().path();

    if (!client.Call(object, "GetModelName", {}, r) || r.size() != 3) return 3;
    transcript << QString("model %1 %2 status %3").arg(r[0].toBool() ? "true" : "false", r[1].toString()).arg(r[2].toInt());
    if (!client.Call(object, "IsVerifyMode", {}, r) || r.size() != 1) return 3;
    transcript << QString("verify %1").arg(r[0].toBool() ? "true" : "false");

    for (bool first = true;; first = false) {
        if (!client.Call(object, "GetOrvaneContextInfo", {first}, r) || r.size() != 4) return 3;
        if (!r[0].toBool()) {
            transcript << QString("context end status %1").arg(r[3].toInt());
            break;
        }
        transcript << QString("context %1=%2").arg(r[1].toString(), r[2].toString());
    }
    if (!client.Call(object, "GetOrvaneInitialLineItemCount", {}, r) || r.size() != 1) return 3;
    transcript << QString("count %1").arg(r[0].toInt());
    std::vector<SentLine> sent;
    for (bool first = true;; first = false) {
        if (!client.Call(object, "GetOrvaneInitialLineItem", {first}, r) || r.size() != 6) return 3;
        if (!r[0].toBool()) {
            transcript << QString("sent end status %1").arg(r[5].toInt());
            break;
        }
        sent.push_back({r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()});
        transcript << QString("sent %1 product=%2; config=%3; quantity=%4")
                          .arg(r[4].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    }

    // The lines handed back: the sent ones kept or changed, in their order, then the new ones.
    std::vector<LineSpec> back;
    for (const SentLine& line : sent) {
        if (std::find(model->dropped.begin(), model->dropped.end(), line.rowId) != model->dropped.end()) continue;
        LineSpec spec{line.rowId, {{"product", line.product}, {"config", line.config}, {"quantity", line.quantity}}};
        for (const LineSpec& change : model->changed)
            if (change.rowId == line.rowId)
                for (const auto& [field, value] : change.fields) spec.fields[field] = value;
        back.push_back(std::move(spec));
    }
    back.insert(back.end(), model->added.begin(), model->added.end());
    for (LineSpec& line : back) {
        auto field = [&line](const char* name, const char* def = "") {
            auto it = line.fields.find(name);
            return it == line.fields.end() ? QString(def) : it->second;
        };
        const short status = short(field("status", "105").toInt());
        const QList<QVariant> args{field("valid", "1") != "0", QVariant::fromValue(status), field("product"),
                                   field("config"), field("quantity"), line.rowId, field("error")};
        if (!client.Call(object, "SetOrvaneLineItem", args, r) || r.size() != 2) return 3;
        transcript << QString("set %1 status %2 -> %3 status %4")
                          .arg(line.rowId.isEmpty() ? "(new)" : line.rowId)
                          .arg(status)
                          .arg(r[0].toBool() ? "true" : "false")
                          .arg(r[1].toInt());
    }
    if (!client.Call(object, "ConfigurationDone", {model->accept}, r) || r.size() != 1) return 3;
    transcript << QString("done %1 -> %2").arg(model->accept ? "accepted" : "refused", r[0].toBool() ? "true" : "false");
    if (!client.Call(object, "Release", {}, r)) return 3;
    if (!model->transcript.isEmpty()) {
        QFile out(model->transcript);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            std::fprintf(stderr, "ovconfigurator: cannot write %s\n", qPrintable(model->transcript));
        } else {
            out.write((transcript.join('\n') + '\n').toUtf8());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "/Verify")) {
        std::fprintf(stderr, "usage: ovconfigurator DummyArg MODEL [/Verify]\n");
        return 2;
    }
    QStringList args;
    for (int k = 0; k < argc; ++k) args << QString::fromLocal8Bit(argv[k]);
    return Run(args[1], args);
}
