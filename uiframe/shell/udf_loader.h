// COVUdfLoader, the client's application model: the object manager's model with its link to
// the frame manager. Its methods, services and script requests are added by the shell's later
// parts.
#pragma once
#include "objmgr/model/model.h"

class COVFrameMgr;

class COVUdfLoader : public COVModel {
public:
    explicit COVUdfLoader(COVFrameMgr* frameMgr = nullptr) : m_pFrameMgr(frameMgr) {}
    COVFrameMgr* GetFrameMgr() const { return m_pFrameMgr; }
    void SetFrameMgr(COVFrameMgr* frameMgr) { m_pFrameMgr = frameMgr; }
    // The view menu list is forgotten with the session: the next menus number from 16300 again.
    uint16_t DisConnect() override {
        m_viewMenuList.clear();
        return COVModel::DisConnect();
    }

    // The views behind the Screens menu's command ids: 16300 + n is entry n. The menus append to
    // it; a view shown at several places is in it once for each.
    CStringArray m_viewMenuList;

private:
    COVFrameMgr* m_pFrameMgr;
};
