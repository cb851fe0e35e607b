/*
 * Carries data in and out by drag and drop, mapping clipboard formats to MIME types and back.
 * Outward, a DataSource holds a render function per format and item, and doDragDrop() hands it to
 * the installed runner or the platform's, where SourceMimeData renders on request. Inward, a
 * DropFilter on the window's widget wraps the platform's data and calls the target stored by
 * registerDropTarget(). The table of targets is one static object without a lock, so it has to be
 * used from the user-interface thread. Sources and targets are held by reference or pointer and
 * must outlive their use.
 */
#include "platform/ui/data_transfer.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <cctype>

#include "platform/ui/clipboard.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace ovui {
namespace {

constexpr const char* kUriList = "text/uri-list";
constexpr const char* kPlainUtf8 = "text/plain;charset=utf-8";

std::string lowered(std::string s) {
    // tolower() is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The slash stays as it is so that the path keeps its separators; pathsToUriList() escapes the
// bytes refused here.
bool unreservedInPath(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The absolute path a file URI names on this host; empty for anything else.
std::string pathOfFileUri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.size() < scheme.size() || lowered(std::string(uri.substr(0, scheme.size()))) != scheme) return {};
    uri.remove_prefix(scheme.size());
    const size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return {};
    // What stands before the first slash is the host: "/tmp/a" has an empty one and
    // "localhost/tmp/a" names this machine, while "other/tmp/a" is refused because its path
    // belongs elsewhere.
    const std::string host = lowered(std::string(uri.substr(0, slash)));
    if (!host.empty() && host != "localhost") return {};
    uri.remove_prefix(slash);
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            path.push_back(uri[i]);
            continue;
        }
        // Both digits must lie within the text; the second is read only when the first is valid.
        const int hi = i + 2 < uri.size() ? hexValue(uri[i + 1]) : -1;
        const int lo = hi >= 0 ? hexValue(uri[i + 2]) : -1;
        // "%20" gives 2 * 16 + 0 = 32, a blank. A broken escape refuses the whole URI, and so does
        // %00, since a zero byte would end the path early in C calls.
        if (lo < 0 || (hi == 0 && lo == 0)) return {};
        path.push_back(char(hi * 16 + lo));
        i += 2;
    }
    return path;
}

class SourceData : public DataObject {
public:
    // Keeps a reference, so the source must outlive this object.
    explicit SourceData(const DataSource& source) : m_source(source) {}
    std::vector<uint16_t> formats() const override { return m_source.formats(); }
    std::optional<std::string> data(uint16_t format, int item) const override {
        return m_source.render(format, item);
    }

private:
    const DataSource& m_source;
};

// Owns its source, unlike SourceData, so it doesn't depend on the caller's list.
class PathData : public DataObject {
public:
    explicit PathData(const std::vector<std::string>& paths) { m_own.offerPaths(paths); }
    std::vector<uint16_t> formats() const override { return m_own.formats(); }
    std::optional<std::string> data(uint16_t format, int item) const override { return m_own.render(format, item); }

private:
    DataSource m_own;
};

// Data from the platform's drag, possibly another program's: item 0 of each format it carries,
// each read under the cap.
class PlatformData : public DataObject {
public:
    explicit PlatformData(const QMimeData* mime) : m_mime(mime) {}
    std::vector<uint16_t> formats() const override {
        std::vector<uint16_t> out;
        if (!m_mime) return out;
        for (const QString& type : m_mime->formats()) {
            std::string name = type.toStdString();
            uint16_t f = mimeTypeFormat(name);
            // Plain text without a charset counts as text too; when a drag carries both types,
            // CF_TEXT is listed once.
            if (!f && lowered(name) == "text/plain") f = CF_TEXT;
            if (f && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
        }
        return out;
    }
    std::optional<std::string> data(uint16_t format, int item) const override {
        if (!m_mime || item != 0) return std::nullopt;
        QByteArray bytes;
        if (format == CF_TEXT) {
            if (!m_mime->hasText()) return std::nullopt;
            // Taking Qt's decoded text rather than the raw bytes of one type serves both plain
            // text types and gives UTF-8.
            bytes = m_mime->text().toUtf8();
        } else {
            const std::string type = formatMimeType(format);
            if (type.empty() || !m_mime->hasFormat(QString::fromStdString(type))) return std::nullopt;
            bytes = m_mime->data(QString::fromStdString(type));
        }
        // Data over the cap is refused whole, since a cut list or text could pass for a complete
        // one.
        if (size_t(bytes.size()) > kMaxDropData) return std::nullopt;
        return bytes.toStdString();
    }

private:
    // Turns null when Qt destroys the data, so an object kept from an earlier drag event then
    // reports no formats instead of reading freed memory.
    QPointer<const QMimeData> m_mime;
};

// A source's formats under their MIME types, each rendered when the platform asks for it.
class SourceMimeData : public QMimeData {
public:
    explicit SourceMimeData(const DataSource& source) : m_source(source) {}
    QStringList formats() const override {
        QStringList out;
        for (uint16_t f : m_source.formats()) {
            const std::string type = formatMimeType(f);
            // A MIME type carries a single block of data, so just item 0 is announced; a format
            // offered for other items alone doesn't appear.
            if (!type.empty() && m_source.offers(f, 0)) out << QString::fromStdString(type);
        }
        return out;
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    // Qt calls this when the receiver asks for the data, so the render functions run during the
    // drag.
    QVariant retrieveData(const QString& type, QMetaType) const override {
        const uint16_t f = mimeTypeFormat(type.toStdString());
        auto bytes = f ? m_source.render(f, 0) : std::nullopt;
        if (!bytes) return {};
        return QByteArray::fromStdString(*bytes);
    }

private:
    const DataSource& m_source;
};

struct Targets {
    // The targets are not owned: one that is deleted before its window has to be revoked first.
    std::map<WindowId, DropTarget*> byWindow;
    std::vector<WindowId> filtered;  // windows whose widget has the drop filter
};
Targets& targets() {
    static Targets t;
    return t;
}

uint32_t keyStateOf(const QDropEvent* e) {
    uint32_t keys = 0;
    if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

// The platform's drag events on a window's widget, turned into its target's calls.
class DropFilter : public QObject {
public:
    DropFilter(WindowId window, QObject* parent) : QObject(parent), m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave &&
            type != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        // The window is looked up by id at each event, so one that has gone gives null instead of
        // a dangling pointer.
        Window* window = Window::fromId(m_window);
        DropTarget* target = window ? dropTargetOf(*window) : nullptr;
        // The filter stays installed after revokeDropTarget(); without a target, events go on to
        // the widget.
        if (!target) return false;
        if (type == QEvent::DragLeave) {
            target->onDragLeave();
            m_data.reset();
            return true;
        }
        auto* drop = static_cast<QDropEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // The position is relative to the widget, so it goes through screen coordinates to reach
        // the window's client area.
        const QPoint g = widget->mapToGlobal(drop->position().toPoint());
        const Point client = window->screenToClient(Point{g.x(), g.y()});
        uint32_t effect = DROPEFFECT_NONE;
        if (type == QEvent::DragEnter) {
            // Kept beyond this event, so the target can go on using it while the drag moves over
            // the window.
            m_data = std::make_unique<PlatformData>(drop->mimeData());
            effect = target->onDragEnter(*m_data, keyStateOf(drop), client);
        } else if (type == QEvent::DragMove) {
            effect = target->onDragOver(keyStateOf(drop), client);
        } else {
            PlatformData data(drop->mimeData());
            effect = target->onDrop(data, keyStateOf(drop), client);
            // Released after onDrop(), so a reference the target kept from onDragEnter() still
            // holds during that call.
            m_data.reset();
        }
        // Copying is the one effect supported: an answer with the copy bit among others counts as
        // a copy, one without it refuses the drag.
        if (effect & DROPEFFECT_COPY) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }

private:
    WindowId m_window;
    std::unique_ptr<PlatformData> m_data;
};

class PlatformDragRunner : public DragRunner {
public:
    uint32_t run(const DataSource& source, uint32_t allowedEffects) override {
        if (!(allowedEffects & DROPEFFECT_COPY)) return DROPEFFECT_NONE;
        // The drag starts from the widget of the window holding the mouse capture, or from the
        // application when there is none.
        QObject* from = ui().capture && ui().capture->impl().widget ? static_cast<QObject*>(ui().capture->impl().widget)
                                                                   : static_cast<QObject*>(qApp);
        auto* drag = new QDrag(from);
        drag->setMimeData(new SourceMimeData(source));
        // exec() returns when the drag is over, so source must live at least as long as this call.
        // The drag owns its MIME data, and Qt disposes of the drag itself.
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        return action == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
};

DragRunner* g_dragRunner = nullptr;

}  // namespace

std::string formatMimeType(uint16_t format) {
    if (format == CF_HDROP) return kUriList;
    if (format == CF_TEXT) return kPlainUtf8;
    return Clipboard::mimeType(format);
}

uint16_t mimeTypeFormat(const std::string& mimeType) {
    const std::string type = lowered(mimeType);
    if (type == kUriList) return CF_HDROP;
    if (type == kPlainUtf8) return CF_TEXT;
    // Only names registered already: a type from outside never registers a format.
    for (uint32_t f = 0xC000; f <= 0xFFFF && !Clipboard::formatName(uint16_t(f)).empty(); ++f) {
        // The search ends at the first number without a name, so it relies on registered formats
        // leaving no gaps. The counter has 32 bits because a 16-bit one would wrap after 0xFFFF
        // and stay within the loop's range.
        if (Clipboard::mimeType(uint16_t(f)) == type) return uint16_t(f);
    }
    return 0;
}

std::string pathsToUriList(const std::vector<std::string>& paths) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const std::string& path : paths) {
        // A relative path has no file URI, so it is left out and the list can be shorter than
        // paths.
        if (path.empty() || path.front() != '/') continue;
        out += "file://";
        for (unsigned char c : path) {
            if (unreservedInPath(c)) {
                out.push_back(char(c));
            } else {
                // Works byte by byte: a blank (32) becomes %20, from its high four bits 2 and low
                // four bits 0, and a two-byte UTF-8 letter becomes two escapes.
                out.push_back('%');
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            }
        }
        out += "\r\n";
    }
    return out;
}

std::vector<std::string> uriListToPaths(const std::string& uriList) {
    std::vector<std::string> paths;
    size_t start = 0;
    // The limit counts accepted paths; comments and refused lines don't use it up.
    while (start < uriList.size() && paths.size() < kMaxDropPaths) {
        size_t end = uriList.find('\n', start);
        if (end == std::string::npos) end = uriList.size();
        std::string_view line(uriList.data() + start, end - start);
        start = end + 1;
        // Lines of a URI list end in CR LF, but a bare LF is taken as well.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (std::string path = pathOfFileUri(line); !path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

void DataSource::offer(uint16_t format, int item, Render render) {
    if (!format || !render) return;
    // Formats keep the order in which they were first offered; a further item of the same format
    // adds no second entry.
    if (std::find(m_order.begin(), m_order.end(), format) == m_order.end()) m_order.push_back(format);
    // A repeated offer for the same format and item replaces the earlier render function.
    m_renders[{format, item}] = std::move(render);
}

void DataSource::offerText(const std::string& text) {
    // The text is captured by value, so the caller's string may go before the data is rendered.
    offer(CF_TEXT, 0, [text] { return text; });
}

void DataSource::offerPaths(const std::vector<std::string>& paths) {
    // The list is converted at once; later changes to paths don't reach the offer.
    offer(CF_HDROP, 0, [list = pathsToUriList(paths)] { return list; });
}

std::vector<uint16_t> DataSource::formats() const { return m_order; }

bool DataSource::offers(uint16_t format, int item) const { return m_renders.count({format, item}) != 0; }

std::optional<std::string> DataSource::render(uint16_t format, int item) const {
    auto it = m_renders.find({format, item});
    if (it == m_renders.end()) return std::nullopt;
    return it->second();
}

bool DataObject::has(uint16_t format) const {
    const auto all = formats();
    return std::find(all.begin(), all.end(), format) != all.end();
}

std::vector<std::string> DataObject::filePaths() const {
    auto list = data(CF_HDROP, 0);
    return list ? uriListToPaths(*list) : std::vector<std::string>{};
}

std::unique_ptr<DataObject> DataObject::fromSource(const DataSource& source) {
    return std::make_unique<SourceData>(source);
}

std::unique_ptr<DataObject> DataObject::fromPaths(const std::vector<std::string>& paths) {
    return std::make_unique<PathData>(paths);
}

bool registerDropTarget(Window& window, DropTarget* target) {
    if (!target || !window.impl().widget) return false;
    auto& map = targets().byWindow;
    // A window can go without being revoked, so entries of dead windows are cleared at each
    // registration.
    std::erase_if(map, [](const auto& entry) { return !Window::isWindow(entry.first); });
    map[window.id()] = target;
    auto& filtered = targets().filtered;
    std::erase_if(filtered, [](WindowId id) { return !Window::isWindow(id); });
    // One filter per window is enough, since it looks up the target at each event; registering
    // again just swaps the pointer.
    if (std::find(filtered.begin(), filtered.end(), window.id()) == filtered.end()) {
        filtered.push_back(window.id());
        QWidget* widget = window.impl().widget;
        widget->setAcceptDrops(true);
        // The widget is the filter's parent and deletes it.
        widget->installEventFilter(new DropFilter(window.id(), widget));
    }
    return true;
}

void revokeDropTarget(Window& window) { targets().byWindow.erase(window.id()); }

DropTarget* dropTargetOf(const Window& window) {
    auto& map = targets().byWindow;
    auto it = map.find(window.id());
    return it == map.end() ? nullptr : it->second;
}

// Null brings back the platform's runner. The runner is not owned and must stay alive while
// installed.
void DragRunner::install(DragRunner* runner) { g_dragRunner = runner; }

uint32_t doDragDrop(const DataSource& source, uint32_t allowedEffects) {
    static PlatformDragRunner production;
    return (g_dragRunner ? *g_dragRunner : production).run(source, allowedEffects);
}

}  // namespace ovui
