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

private:
    COVFrameMgr* m_pFrameMgr;
};
