// COVErrorDlg: an object's error stack, one message at a time, first message first, with Next and
// Previous. The caller clears the stack; the dialog never changes it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

class COVFrameServices;
class COVObjectBase;

inline constexpr uint16_t OVDLG_ERROR = 11448;
inline constexpr uint32_t OVIDC_ERROR_TEXT = 11607, OVIDC_ERROR_NEXT = 11696, OVIDC_ERROR_PREVIOUS = 11707;
// The localized words: the first two are replaced by the third while the client is not docked.
inline constexpr uint16_t OVSTR_ERRWORD_LOCAL = 26833, OVSTR_ERRWORD_LOCAL2 = 26656, OVSTR_ERRWORD_SERVER = 26639;

class COVErrorDlg : public ovui::Dialog {
public:
    // frameMgr gives the localized words and the docked state; may be null.
    explicit COVErrorDlg(ovui::Window* parent = nullptr, COVFrameServices* frameMgr = nullptr);
    ~COVErrorDlg() override;

    // Shows the object's first message (nothing for null) and runs the dialog modally.
    void ProcessError(COVObjectBase* object);
    // Replaces the words 26833, then 26656, by 26639 with a frame manager whose model is not
    // docked; inserted text is not searched again.
    void ReplaceErrorMsg(std::string& text);

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void OnNextError();
    void OnPreviousError();

    int m_bMore = 0;
    int16_t m_nIndex = 0;
    COVObjectBase* m_pErrorObj = nullptr;
    COVFrameServices* m_pFrameMgr;
    std::string m_strMsgText;

private:
    // Message index into the text (replaced words, a CR before each LF) and the more flag; false,
    // with both as they were, when the stack has no such message.
    bool FetchError(int index);
    void EnableItem(uint32_t id, bool on);
};
