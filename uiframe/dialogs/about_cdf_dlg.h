// COVAboutCDFDlg: the compiled repository file the client uses: its version, its path and the
// full or the last incremental compile record.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

struct COVCdfCompileInfo;
struct COVCdfVersionInfo;
class COVFrameServices;

inline constexpr uint16_t OVDLG_ABOUT_CDF = 11438;
inline constexpr uint32_t OVIDC_CDF_VERSION_NUMBER = 11574, OVIDC_CDF_VERSION_TEXT = 11573, OVIDC_CDF_FILE = 11746,
                          OVIDC_CDF_FULL = 11588, OVIDC_CDF_INCREMENTAL = 11590;
// The compile record's boxes: the time, then its texts in the record's order.
inline constexpr uint32_t OVIDC_CDF_COMPILE[7] = {11593, 11589, 11591, 11594, 11592, 11595, 11596};
inline constexpr uint16_t OV_MSG_NO_CDF_VERSION = 21598;

class COVAboutCDFDlg : public ovui::Dialog {
public:
    // The records are not owned and may be null (the compile records each).
    COVAboutCDFDlg(ovui::Window* parent, const COVCdfVersionInfo* version, const COVCdfCompileInfo* full,
                   const COVCdfCompileInfo* incremental, std::string fileName, int editable);
    // The records of the frame manager's model; without a version record 21598 is shown and the
    // dialog stays empty.
    COVAboutCDFDlg(ovui::Window* parent, COVFrameServices* frameMgr, int editable);

    void OnFull();
    void OnIncremental();

    // Members in their order.
    std::string m_strVersionNumber;
    std::string m_strVersionText;
    std::string m_strFileName;
    std::string m_strCompile[7];

protected:
    void doDataExchange(ovui::DataExchange& dx) override;
    bool onInitDialog() override;
    bool onCommand(uint32_t id, uint32_t code, ovui::Window* control) override;

private:
    void ShowCompile(const COVCdfCompileInfo* record);

    const COVCdfVersionInfo* m_pVersion = nullptr;
    const COVCdfCompileInfo* m_pFull = nullptr;
    const COVCdfCompileInfo* m_pIncremental = nullptr;
    int m_bEditable = 0;
};
