// A form holding a tree control that writes down every notification the tree sends it, and
// refuses selection changes or expansions on request; and a small tree of regions and cities.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/testing/env.h"
#include "platform/ui/tree_control.h"

namespace ovui::test {

class TreeForm : public Window {
public:
    TreeControl* tree = nullptr;
    std::vector<std::string> events;
    bool refuseSelection = false;
    bool refuseExpansion = false;
    // Runs after an event was written down, before the answer.
    std::function<void(const TreeNotify&)> then;

    bool make(Rect rect = {0, 0, 320, 260}) {
        CreateParams p;
        p.rect = rect;
        p.style = WS_VISIBLE;
        return create(p);
    }

    // "name" of an item, "none" for 0, "#data" for one that is gone.
    std::string name(TreeItem item, uintptr_t data) const {
        if (!item) return "none";
        if (tree && tree->isItem(item)) return tree->itemText(item);
        return "#" + std::to_string(data);
    }

protected:
    intptr_t onMessage(const Message& m) override {
        if (m.message != WM_NOTIFY) return Window::onMessage(m);
        const TreeNotify& n = *reinterpret_cast<const TreeNotify*>(m.lParam);
        static const char* const kBy[] = {"unknown", "mouse", "keyboard"};
        const char* how = n.action <= TVC_BYKEYBOARD ? kBy[n.action] : "?";
        const char* turn = n.action == TVE_EXPAND ? "expand" : n.action == TVE_COLLAPSE ? "collapse" : "?";
        const std::string from = name(n.oldItem, n.oldData), to = name(n.newItem, n.newData);
        switch (n.hdr.code) {
        case TVN_SELCHANGING: events.push_back("changing " + from + ">" + to + " " + how); break;
        case TVN_SELCHANGED: events.push_back("changed " + from + ">" + to + " " + how); break;
        case TVN_ITEMEXPANDING: events.push_back("expanding " + to + " " + turn); break;
        case TVN_ITEMEXPANDED: events.push_back("expanded " + to + " " + turn); break;
        case TVN_DELETEITEM: events.push_back("delete " + from); break;
        case TVN_BEGINDRAG:
            events.push_back("drag " + to + " " + std::to_string(n.point.x) + "," + std::to_string(n.point.y));
            break;
        default: events.push_back("code " + std::to_string(n.hdr.code));
        }
        if (then) then(n);
        if (n.hdr.code == TVN_SELCHANGING) return refuseSelection;
        if (n.hdr.code == TVN_ITEMEXPANDING) return refuseExpansion;
        return 0;
    }
};

// Where a window's client area starts in a picture of the whole window.
inline Point clientOrigin(const Window& w) {
    const Point at = w.clientToScreen(Point{0, 0});
    const Rect window = w.windowRect();
    return {at.x - window.left, at.y - window.top};
}

// A picture's pixel at a client point of the window.
inline Color clientPixel(const Window& w, const Picture& p, Point client) {
    const Point o = clientOrigin(w);
    return p.pixel(client.x + o.x, client.y + o.y);
}

inline constexpr uint32_t kTreeStyle = WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                       TVS_SHOWSELALWAYS;

// Regions (expanded): North (expanded: Oslo, Bergen), South (collapsed, a placeholder child);
// Teams. Each item's data is its number below.
struct TreeScene {
    TreeForm form;
    TreeControl tree;
    TreeItem regions = 0, north = 0, oslo = 0, bergen = 0, south = 0, placeholder = 0, teams = 0;

    bool build(uint32_t style = kTreeStyle, Rect rect = {10, 10, 250, 210}) {
        if (!form.make() || !tree.create(style, rect, &form, 11001)) return false;
        tree.modifyStyleEx(0, WS_EX_CLIENTEDGE);
        form.tree = &tree;
        regions = add(0, "Regions", 1);
        north = add(regions, "North", 2);
        oslo = add(north, "Oslo", 3);
        bergen = add(north, "Bergen", 4);
        south = add(regions, "South", 5);
        placeholder = add(south, "", 6);
        teams = add(0, "Teams", 7);
        tree.expand(regions, TVE_EXPAND);
        tree.expand(north, TVE_EXPAND);
        return regions && teams;
    }
    TreeItem add(TreeItem parent, const std::string& text, uintptr_t data, TreeItem after = TVI_LAST, int image = 0,
                 int selectedImage = 0) {
        return tree.insertItem({parent, after, text, image, selectedImage, data});
    }
    // The label of a shown item, and a point inside it away from its text.
    Rect label(TreeItem item) const {
        Rect r;
        return tree.itemRect(item, r, true) ? r : Rect{};
    }
    Point onLabel(TreeItem item) const {
        const Rect r = label(item);
        return {r.left + r.width() / 2, r.top + r.height() / 2};
    }
};

}  // namespace ovui::test
