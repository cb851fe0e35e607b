// COVViewBookmark: a view with the business object's bookmark and the applets' bookmarks, as
// files, drag objects and the session keep it. Its admin flag is kept but never switches admin
// mode on: that comes from the business object or the view definition.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "objmgr/busobj/bookmark.h"

class COVFrameBookmark;

class COVViewBookmark {
public:
    std::string m_strViewName;
    int m_bAdmin = 0;
    std::unique_ptr<COVBOBookmark> m_pBOBookmark;
    std::vector<COVFrameBookmark*> m_frameBookmarks;  // not owned here
};
