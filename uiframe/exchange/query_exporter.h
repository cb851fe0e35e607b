// COVQueryExporter: the named service that writes a business component's records to a file, one
// line or table row per record and one column per field: comma-separated ("CSV"), tab-separated
// ("tab"), with a chosen separator ("delimiter") or as an HTML table ("HTML"). Callers configure
// it by methods ("SetFields", "SetFileFormat", ... then "Export"); Start runs the interactive
// export of the active list applet through the options and progress dialogs.
//
// Where it writes: every export goes to a new owner-only file of an unguessable name beside the
// target (made exclusively, a link never followed), which takes the target's name once closed
// whole. Start writes the file named in its own options dialog and replaces it only after a
// successful export; every other caller writes only inside the client's temporary folder (TempDir,
// else the user's private temporary folder), judged with the links of the path resolved (21299
// with the name otherwise), and keeps what a failed export wrote.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uiframe/shell/documents.h"

class COVDatum;
class COVExportProgressDlg;
class COVProductConfig;
class COVFrameList;
class COVUdfFrame;

class COVQueryExporter : public COVUIService {
    OV_DECLARE_DYNCREATE(COVQueryExporter)

public:
    COVQueryExporter();

    uint16_t Start(const char* arguments) override;
    uint16_t CopyListCols(const char* appletName);
    uint16_t CopyListCols(COVUdfFrame* applet);
    uint16_t Export();

    // The folder programmatic exports must write into; empty: the client's temporary folder.
    void SetAllowedFolder(const std::string& folder) { m_strAllowedFolder = folder; }
    // The client's temporary folder: the configuration's TempDir, else the user's private
    // temporary folder (never a shared one); empty when neither can be had.
    static std::string TempFolder(const COVProductConfig* config);

protected:
    ~COVQueryExporter() override;
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;

    uint16_t ExportOneRow();
    uint16_t ExportRowHeader();
    uint16_t ExportRowTrailer();
    uint16_t ExportColumn(const char* text, int column);

    CStringArray m_arrAlignments;
    int m_bListStyle = 0;
    int m_bRawValues = 0;
    std::string m_strCaption;
    CStringArray m_arrFields;
    std::string m_strFileFormat = "CSV";
    std::string m_strFileName;
    CStringArray m_arrHeaders;
    int m_nRowCount = 0;
    std::unique_ptr<COVExportProgressDlg> m_pProgressDlg;
    std::FILE* m_pOutput = nullptr;
    std::string m_strRowSpec = "all";
    std::string m_strSeparator;
    std::vector<uint16_t> m_arrWidths;
    int m_bUseBorder = 1;
    int m_bPageTags = 1;
    std::string m_strTableTagOpts;
    std::string m_strRowPrefix;
    std::string m_strHeaderPrefix;
    std::unique_ptr<COVDatum> m_pText, m_pPhone, m_pNumber, m_pCurrency, m_pBool, m_pInteger, m_pDate, m_pTime,
        m_pDateTime;

private:
    bool IsHtml() const { return m_strFileFormat == "HTML"; }
    void Write(const std::string& text);
    std::string Colour(uint32_t colour) const;
    // The value holder of a data type, made on first use.
    COVDatum& Holder(uint16_t dataType);
    // Whether a programmatic caller may write path: inside the allowed folder once the path's
    // links are resolved.
    bool MayWrite(const std::string& path) const;
    std::string AllowedFolder() const;
    // A list method's items stored ("SetFields", "SetHeaders", "SetAlignments", "SetWidths"),
    // each item as it is; the method's failure otherwise.
    uint16_t StoreList(const char* method, const CStringArray& items);
    // A value of a text format as the file holds it: CSV's quoting, else the separators, carriage
    // returns and line feeds taken out.
    std::string TextCell(std::string_view value) const;
    uint16_t WriteOpening();
    uint16_t WriteHeaderRow();
    uint16_t WriteRows();
    // The component's error copied behind status.
    uint16_t SetStatusFrom(uint16_t status);
    // Runs one of the service's own methods with one argument; false after showing its error.
    bool Call(const char* method, const std::string& argument);

    // Start's own run: the file the user chose, replaced only by a complete export.
    bool m_bStartRun = false;
    std::string m_strAllowedFolder;
    bool m_bWriteFailed = false;
};

// Message numbers of the export.
inline constexpr uint16_t OVMSG_EXPORT_BAD_ALIGNMENT = 21295, OVMSG_EXPORT_NO_LIST_COLUMNS = 21296,
                          OVMSG_EXPORT_BAD_FIELD = 21297, OVMSG_EXPORT_BAD_FORMAT = 21298,
                          OVMSG_EXPORT_CANNOT_OPEN = 21299, OVMSG_EXPORT_BAD_LIST_STYLE = 21300,
                          OVMSG_EXPORT_BAD_PAGE_TAGS = 21301, OVMSG_EXPORT_BAD_RAW_VALUES = 21302,
                          OVMSG_EXPORT_BAD_ROW_SPEC = 21303, OVMSG_EXPORT_EMPTY_SEPARATOR = 21304,
                          OVMSG_EXPORT_BAD_USE_BORDER = 21305, OVMSG_EXPORT_BAD_WIDTH = 21306,
                          OVMSG_EXPORT_NO_CURRENT_ROW = 21455, OVMSG_EXPORT_NO_ROWS = 21456,
                          OVMSG_EXPORT_CANCELLED = 21458, OVMSG_EXPORT_NO_LIST_COLUMN = 21461,
                          OVMSG_EXPORT_NO_BUSCOMP = 21579, OVMSG_EXPORT_NO_FILE_NAME = 21580,
                          OVMSG_EXPORT_NO_ACTIVE_FIELDS = 21610, OVMSG_EXPORT_NO_COLUMNS_CHOSEN = 21611,
                          OVMSG_EXPORT_GET_WITH_ARGS = 21623, OVMSG_EXPORT_NO_FILE = 21630,
                          OVMSG_EXPORT_ARG_COUNT = 21636, OVMSG_EXPORT_OPEN_FAILED = 21718,
                          OVMSG_EXPORT_PROGRESS = 21789, OVTXT_EXPORT_CHOSEN_LIST = 22117;
