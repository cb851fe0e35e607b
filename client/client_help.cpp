/*
 * Opens the help file through s_pfnOpen, whatever context number is asked for.
 */
#include "client/client_help.h"

void COVClientHelp::showContext(uint32_t) {
    if (!m_strFile.empty() && s_pfnOpen) s_pfnOpen(m_strFile);
}
