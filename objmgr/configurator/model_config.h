// The client's side of the product-configurator link: a configurator run (COVModelConfig) holds,
// for one quote, the model information and the quote lines sent to the configurator; its link
// (COVCIO, objmgr/cio.h) starts the configurator program, waits for it and collects the lines
// that come back.
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "datamgr/repository/ov_object.h"

class COVCIO;
class COVModel;
class COVProductConfig;
namespace ov {
class Library;
}

// Line statuses.
inline constexpr uint16_t OVCFG_LINE_DELETED = 101;     // sent, not returned
inline constexpr uint16_t OVCFG_LINE_CHANGED = 102;     // quantity, product or configuration differs
inline constexpr uint16_t OVCFG_LINE_NEW = 103;         // returned without row id
inline constexpr uint16_t OVCFG_LINE_UNCHANGED = 104;
inline constexpr uint16_t OVCFG_LINE_UNCLASSIFIED = 105;

// Messages of the configurator link.
inline constexpr uint16_t OVMSG_CFG_NO_INIT = 26927;
inline constexpr uint16_t OVMSG_CFG_DLL_LOAD = 26928;       // %1 library name
inline constexpr uint16_t OVMSG_CFG_LAUNCH = 26930;         // %1 program file
inline constexpr uint16_t OVMSG_CFG_EXPORT_ASK = 26931;     // %1 export file
inline constexpr uint16_t OVMSG_CFG_PATH_REFUSED = 26932;   // %1 entry word
inline constexpr uint16_t OVMSG_CFG_WORD_TOO_LONG = 26933;  // %1 entry word, %2 limit
inline constexpr uint16_t OVMSG_CFG_LINE_TOO_LONG = 26936;  // %1 program file, %2 limit
inline constexpr uint16_t OVMSG_CFG_BUSY = 26934;
inline constexpr uint16_t OVMSG_CFG_ENDED = 26935;          // %1 program file
inline constexpr uint16_t OVMSG_CFG_WAIT_FAILED = 26937;
inline constexpr uint16_t OVMSG_CFG_NOT_ACCEPTED = 26938;

// One quote line, as sent to the configurator or returned by it.
class COVModelLine : public ov::Object {
public:
    COVModelLine() { ClearItems(); }
    COVModelLine(const COVModelLine&) = default;
    COVModelLine& operator=(const COVModelLine&) = default;
    ~COVModelLine() override = default;

    void ClearItems();

    const std::string& GetLineItem() const { return m_lineItem; }
    void SetLineItem(const std::string& v) { m_lineItem = v; }
    const std::string& GetProductName() const { return m_productName; }
    void SetProductName(const std::string& v) { m_productName = v; }
    const std::string& GetPartNumber() const { return m_partNumber; }
    void SetPartNumber(const std::string& v) { m_partNumber = v; }
    const std::string& GetProductQuantity() const { return m_productQuantity; }
    void SetProductQuantity(const std::string& v) { m_productQuantity = v; }
    const std::string& GetProductDescription() const { return m_productDescription; }
    void SetProductDescription(const std::string& v) { m_productDescription = v; }
    const std::string& GetProductConfigInfo() const { return m_productConfigInfo; }
    void SetProductConfigInfo(const std::string& v) { m_productConfigInfo = v; }
    const std::string& GetRowId() const { return m_rowId; }
    void SetRowId(const std::string& v) { m_rowId = v; }
    const std::string& GetErrorText() const { return m_errorText; }
    void SetErrorText(const std::string& v) { m_errorText = v; }
    uint16_t GetLineStatus() const { return m_lineStatus; }
    void SetLineStatus(uint16_t status) { m_lineStatus = status; }
    void SetValidityState(int valid) { m_validity = valid; }
    int IsLineValid() const { return m_validity; }
    bool IsLineModified() const { return m_lineStatus != OVCFG_LINE_UNCHANGED; }

private:
    int m_validity = 0;
    uint16_t m_lineStatus = OVCFG_LINE_UNCLASSIFIED;
    std::string m_lineItem;
    std::string m_errorText;
    std::string m_productName;
    std::string m_productConfigInfo;
    std::string m_partNumber;
    std::string m_productDescription;
    std::string m_productQuantity;
    std::string m_rowId;
};

using COVModelLineList = std::list<std::unique_ptr<COVModelLine>>;

// Steps through lines: a nonzero first restarts at the head; 1 and the next line, or 0 and null at
// the end. last is the line given, next the one after it.
int OVEnumModelLines(COVModelLineList& lines, int first, COVModelLineList::iterator& last,
                     COVModelLineList::iterator& next, COVModelLine*& line);

// Which configurator model to open, and named attributes.
class COVModelInfo {
public:
    using AttributeMap = std::map<std::string, std::string>;
    using Position = AttributeMap::const_iterator;

    COVModelInfo() = default;
    COVModelInfo(const COVModelInfo&) = default;
    COVModelInfo& operator=(const COVModelInfo&) = default;

    void ClearItems();
    int SetAttribute(const std::string& key, const std::string& value);
    bool GetAttribute(const std::string& key, std::string& value) const;
    size_t GetNumAttributes() const { return m_attributes.size(); }
    // A nonzero first starts at the beginning; 1 with the next pair, 0 when none is left.
    int EnumModelInfo(int first, std::string& key, std::string& value, Position& position) const;

    const std::string& GetConfigStateFileName() const { return m_configStateFileName; }
    void SetConfigStateFileName(const std::string& v) { m_configStateFileName = v; }
    const std::string& GetConfigModelFileName() const { return m_configModelFileName; }
    void SetConfigModelFileName(const std::string& v) { m_configModelFileName = v; }
    const std::string& GetConfigExeFileName() const { return m_configExeFileName; }
    void SetConfigExeFileName(const std::string& v) { m_configExeFileName = v; }

private:
    AttributeMap m_attributes;
    std::string m_configStateFileName;
    std::string m_configModelFileName;
    std::string m_configExeFileName;
};

// One configure or verify call of the quote: settings, model information, sent lines and the link.
class COVModelConfig : public COVObject {
public:
    // The user's Yes/No answer to a question; without one the answer is No.
    using Question = std::function<bool(const std::string& text)>;

    // Each word of the model file entry, and the command line, have room for this many characters.
    static constexpr size_t kMaxEntryWord = 511;
    static constexpr size_t kMaxCommandLine = 259;

    COVModelConfig();
    COVModelConfig(const COVModel* model, const COVProductConfig* config);
    ~COVModelConfig() override;

    void SetCfgFile(const COVProductConfig* config);
    uint16_t SetModel(const COVModel* model);
    uint16_t GetModel(const COVModel*& model) const;

    // Stores a copy and derives the program and model paths from its model file entry. Each word
    // of the entry must be a plain file name inside its configured folder: 0, or 26932 or 26933
    // on the error stack when a word is refused (a start then fails with 26930).
    uint16_t AddModelInfo(const COVModelInfo& info);
    COVModelInfo* GetModelInfo() const { return m_pModelInfo.get(); }
    // 0, or the message that refused the entry's paths, with its text.
    uint16_t GetPathRefusal(std::string& text) const;

    void AddModelLine(COVModelLine& line);
    int EnumOldModelLines(int first, COVModelLine*& line);
    // Unlinks the line last given by EnumOldModelLines; the caller owns it.
    std::unique_ptr<COVModelLine> RemoveOldModelLineItem();
    size_t GetOldLinesCount() const { return m_oldLines.size(); }

    void AddNewModelLine(COVModelLine& line);
    int EnumNewModelLines(int first, COVModelLine*& line);
    size_t GetNewLinesCount() const;

    uint16_t StartConfigurator();
    uint16_t VerifyConfiguration();
    int StopConfigurator(int accepted);
    int OLEAutomationInProgress() const;
    int IsVerifyMode() const { return m_bVerifyMode; }
    static int IsOLEClientUsingCIO() { return m_bOLEClientUsingCIO; }
    uint16_t GetConfiguratorStatus() const { return 0; }
    uint16_t ExportModelInformation(const char* file);
    void ClearItems();

    // The current run (null when none): the one waiting for its configurator, else the one made
    // or started last; a run refused while another waits never becomes current. Marks that an
    // automation client took it.
    static COVModelConfig* GetConfiguratorObject();
    // Whether run is still the current run, without marking anything.
    static bool IsCurrentRun(const COVModelConfig* run) { return run && run == m_pCOVModelConfig; }
    // Installed by the user interface; asked before an existing export file is overwritten.
    static void SetQuestion(Question question);

    const std::string& GetExportFileName() const { return m_strModelExportFileName; }
    COVCIO* GetCIO() const { return m_pCIO.get(); }

private:
    uint16_t CreateConfigurator();
    uint16_t LoadConfigurator(const std::string& name);
    uint16_t Run(int verify);
    static std::string StorePath(const std::string& folder);

    int m_bVerifyMode = 0;
    std::unique_ptr<ov::Library> m_hConfigDLL;
    std::string m_strConfigDLLName;
    std::string m_strConfigExeDir;
    std::string m_strConfigExeFileName;
    std::string m_strModelDir;
    std::string m_strModelExportFileName;
    std::unique_ptr<COVCIO> m_pCIO;
    const COVModel* m_pModel = nullptr;
    std::unique_ptr<COVModelInfo> m_pModelInfo;
    COVModelLineList::iterator m_oldLast;
    COVModelLineList::iterator m_oldNext;
    COVModelLineList m_oldLines;
    uint16_t m_nPathRefusal = 0;
    std::string m_strPathRefusal;

    static COVModelConfig* m_pCOVModelConfig;
    static int m_bOLEClientUsingCIO;
};
