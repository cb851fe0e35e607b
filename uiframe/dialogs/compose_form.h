// COVComposeForm: the form of "IPM.Note" messages, a modeless compose window (recipients, subject,
// body, the attachments' names, Send and Close) loaded with a message through its site. Send
// saves the window into the message and has the site submit it; the window closes when sent, and
// shows the reason when not.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "outside/mapi/mapix.h"
#include "platform/ui/dialog.h"

inline constexpr uint16_t OVDLG_COMPOSE = 11497;
inline constexpr uint32_t OVIDC_COMPOSE_TO = 11764, OVIDC_COMPOSE_SUBJECT = 11765, OVIDC_COMPOSE_BODY = 11766,
                          OVIDC_COMPOSE_FILES = 11767, OVIDC_COMPOSE_SEND = 11768,
                          OVIDC_COMPOSE_FILES_LABEL = 11769;

class COVComposeForm;

class COVComposeDlg : public ovui::Dialog {
public:
    explicit COVComposeDlg(COVComposeForm* form);
    void Detach() { m_pForm = nullptr; }
    // The controls from the form's texts, and back.
    void Show(const std::string& to, const std::string& subject, const std::string& body,
              const std::vector<std::string>& files);
    void Read(std::string& to, std::string& subject, std::string& body) const;

protected:
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;
    void onCancel() override;
    void onOK() override {}
    // The edits and the body take the width, the body the height; the rest keeps to the bottom.
    void onSize(int cx, int cy) override;

private:
    COVComposeForm* m_pForm;
};

class COVComposeForm : public ovmapi::Form, public ovmapi::PersistMessage {
public:
    // The form manager's factory.
    static ovmapi::HResult Create(ovmapi::Iid iid, void** out);
    // Frees the windows of forms shut down so far (never from inside one of them).
    static void FreeClosed();
    // The window of the newest open form, or null.
    static COVComposeDlg* OpenWindow();

    ovmapi::HResult QueryInterface(ovmapi::Iid iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    ovmapi::HResult DoVerb(int32_t verb, void* viewContext, uint64_t parent, const ovmapi::Rect* rect) override;
    ovmapi::HResult ShutdownForm(uint32_t saveOptions) override;
    ovmapi::HResult Save(ovmapi::Message* message, uint32_t sameAsLoad) override;
    ovmapi::HResult HandsOffMessage() override;
    ovmapi::HResult Load(ovmapi::MessageSite* site, ovmapi::Message* message, uint32_t status,
                         uint32_t flags) override;

    void OnSend();
    void OnClose();

private:
    COVComposeForm() = default;
    ~COVComposeForm() override;
    void Retire();

    uint32_t m_cRef = 1;
    ovmapi::MessageSite* m_pSite = nullptr;
    ovmapi::Message* m_pMessage = nullptr;
    std::unique_ptr<COVComposeDlg> m_pDlg;
    ovmapi::RowSet m_recipients;
    std::string m_strTo, m_strSubject, m_strBody;
    std::vector<std::string> m_files;
};
