/*
 * Prepares a configuration run and passes it to the link that carries it out. SetCfgFile has to
 * come before AddModelInfo, which builds the program and model paths from the folders set there.
 * Run makes the link on first use, from a library if one is named, and the link reads the paths,
 * any refusal and the sent lines back from this object. Automation calls find the current run
 * through a static pointer, which is not moved while a run is waiting.
 */
#include "objmgr/configurator/model_config.h"

#include <cstdio>

#include "common/commonlib.h"
#include "datamgr/model/product_config.h"
#include "objmgr/configurator/cio.h"
#include "platform/core/file.h"
#include "platform/core/library.h"
#include "platform/core/text.h"

COVModelConfig* COVModelConfig::m_pCOVModelConfig = nullptr;
int COVModelConfig::m_bOLEClientUsingCIO = 0;

namespace {

// One question shared by all runs, built on first use and therefore independent of the order in
// which static objects are initialized.
COVModelConfig::Question& TheQuestion() {
    static COVModelConfig::Question question;
    return question;
}

// The entry split at blanks and line feeds, after trimming.
std::vector<std::string> EntryWords(const std::string& entry) {
    std::vector<std::string> words;
    std::string word;
    for (char c : ov::Trim(entry)) {
        if (c == ' ' || c == '\n') {
            // Runs of blanks produce no empty words: "run  a.cfg" gives run and a.cfg. The clear
            // below puts the moved-from string back into a known state.
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

using ConfiguratorInit = COVCIO* (*)(COVModelConfig*);

}  // namespace

// Steps through a list over several calls: a nonzero first starts again, zero goes on. last stands
// on the line just returned and next already past it, so the caller may remove the line in
// between. At the end both stand at the end of the list, line is null and the result is 0.
int OVEnumModelLines(COVModelLineList& lines, int first, COVModelLineList::iterator& last,
                     COVModelLineList::iterator& next, COVModelLine*& line) {
    if (first) next = lines.begin();
    if (lines.empty() || next == lines.end()) {
        last = next = lines.end();
        line = nullptr;
        return 0;
    }
    last = next++;
    line = last->get();
    return 1;
}

void COVModelLine::ClearItems() {
    m_validity = 0;
    m_lineStatus = OVCFG_LINE_UNCLASSIFIED;
    for (std::string* text : {&m_lineItem, &m_errorText, &m_productName, &m_productConfigInfo, &m_partNumber,
                              &m_productDescription, &m_productQuantity, &m_rowId})
        text->clear();
}

void COVModelInfo::ClearItems() { *this = COVModelInfo(); }

int COVModelInfo::SetAttribute(const std::string& key, const std::string& value) {
    m_attributes[key] = value;
    return 0;
}

// A missing key leaves value as the caller had it.
bool COVModelInfo::GetAttribute(const std::string& key, std::string& value) const {
    auto it = m_attributes.find(key);
    if (it == m_attributes.end()) return false;
    value = it->second;
    return true;
}

// The position belongs to the caller, so several enumerations can run side by side. The first call
// must pass a nonzero first to set it.
int COVModelInfo::EnumModelInfo(int first, std::string& key, std::string& value, Position& position) const {
    if (first) position = m_attributes.begin();
    if (position == m_attributes.end()) return 0;
    key = position->first;
    value = position->second;
    ++position;
    return 1;
}

COVModelConfig::COVModelConfig() {
    m_oldLast = m_oldNext = m_oldLines.end();
    // While a run waits, it stays the one the configurator's automation calls reach.
    if (!COVCIO::IsWaiting()) m_pCOVModelConfig = this;
    // The mark from an earlier client must not count for a new run.
    m_bOLEClientUsingCIO = 0;
}

COVModelConfig::COVModelConfig(const COVModel* model, const COVProductConfig* config) : COVModelConfig() {
    SetCfgFile(config);
    SetModel(model);
}

COVModelConfig::~COVModelConfig() {
    // The link goes before its library: its destructor may be code inside that library, which must
    // still be loaded when it runs.
    if (m_pCIO) {
        m_pCIO.reset();
        m_hConfigDLL.reset();
    }
    ClearItems();
    // A run made while this one was current no longer leaves a dangling current run.
    if (m_pCOVModelConfig == this) m_pCOVModelConfig = nullptr;
}

// Lets a file name be appended directly: "cfg" becomes "cfg/" and "cfg/" stays. An empty folder
// stays empty, since a lone slash would mean the root.
std::string COVModelConfig::StorePath(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + '/';
}

// A null configuration leaves the earlier settings in place.
void COVModelConfig::SetCfgFile(const COVProductConfig* config) {
    if (!config) return;
    m_strConfigDLLName = config->m_configuratorDLLName;
    m_strConfigExeDir = StorePath(config->m_configuratorExeDir);
    m_strConfigExeFileName = config->m_configuratorExeFileName;
    // A relative model folder belongs beside the configuration file, wherever the program runs.
    std::string modelDir = config->m_configuratorModelDir;
    // With the configuration file /app/conf/a.cfg, the folder models becomes /app/conf/models.
    if (!modelDir.empty() && !ov::IsAbsolutePath(modelDir) && !config->m_cfgFileName.empty())
        modelDir = ov::JoinPath(ov::DirName(config->m_cfgFileName), modelDir);
    m_strModelDir = StorePath(modelDir);
    m_strModelExportFileName = config->m_configuratorModelExportFileName;
}

uint16_t COVModelConfig::SetModel(const COVModel* model) {
    // Only the pointer is kept, so the model must live as long as it is used here.
    m_pModel = model;
    return 0;
}

uint16_t COVModelConfig::GetModel(const COVModel*& model) const {
    model = m_pModel;
    return 0;
}

// Copies the information and replaces its model entry by full paths. One word names the model, two
// name the program and then the model, and further words are dropped. A refusal is stored as well
// as returned, because the link asks for it with GetPathRefusal before launching and then starts
// nothing.
uint16_t COVModelConfig::AddModelInfo(const COVModelInfo& info) {
    m_pModelInfo = std::make_unique<COVModelInfo>(info);
    m_nPathRefusal = 0;
    m_strPathRefusal.clear();
    std::vector<std::string> words = EntryWords(info.GetConfigModelFileName());
    if (words.size() > 2) words.resize(2);
    // The entry comes from quote data: each word names a file inside its folder, nothing more.
    for (size_t k = 0; k < words.size() && !m_nPathRefusal; ++k) {
        const std::string& word = words[k];
        // Only the first of two words is a program; a single word is the model.
        bool programWord = words.size() == 2 && k == 0;
        if (word.size() > kMaxEntryWord) {
            m_nPathRefusal = OVMSG_CFG_WORD_TOO_LONG;
            ovwsprintf(m_nPathRefusal, CStringArray{word.substr(0, 40) + "...", std::to_string(kMaxEntryWord)},
                       m_strPathRefusal);
        } else if (!ov::IsPlainFileName(word) || (programWord && m_strConfigExeDir.empty())) {
            // Besides a word that is not a plain file name, this refuses a program word when no
            // program folder is configured, so an entry can't choose a program from the default
            // folder.
            m_nPathRefusal = OVMSG_CFG_PATH_REFUSED;
            ovwsprintf(m_nPathRefusal, word.c_str(), m_strPathRefusal);
        }
    }
    if (m_nPathRefusal) {
        // Both paths are emptied, so that the refused entry is not left in the information as
        // something to launch.
        m_pModelInfo->SetConfigExeFileName("");
        m_pModelInfo->SetConfigModelFileName("");
        AddErrorMsg(m_nPathRefusal, m_strPathRefusal.c_str(), 0);
        return m_nPathRefusal;
    }
    // Started by absolute path: a folder left empty or relative is taken from the program folder.
    std::string exeDir = m_strConfigExeDir;
    // StorePath puts the closing slash back, as the file name is simply appended below: bin/ under
    // /opt/app becomes /opt/app/bin/.
    if (!ov::IsAbsolutePath(exeDir)) exeDir = StorePath(ov::JoinPath(ov::ProgramFolder(), exeDir));
    if (words.size() == 2) {
        m_pModelInfo->SetConfigExeFileName(exeDir + words[0]);
        m_pModelInfo->SetConfigModelFileName(m_strModelDir + words[1]);
    } else {
        m_pModelInfo->SetConfigExeFileName(exeDir + m_strConfigExeFileName);
        // An empty entry leaves just the model folder as the model path.
        m_pModelInfo->SetConfigModelFileName(m_strModelDir + (words.empty() ? std::string() : words[0]));
    }
    return 0;
}

uint16_t COVModelConfig::GetPathRefusal(std::string& text) const {
    text = m_strPathRefusal;
    return m_nPathRefusal;
}

void COVModelConfig::AddModelLine(COVModelLine& line) {
    m_oldLines.push_back(std::make_unique<COVModelLine>(line));
}

int COVModelConfig::EnumOldModelLines(int first, COVModelLine*& line) {
    return OVEnumModelLines(m_oldLines, first, m_oldLast, m_oldNext, line);
}

// Hands over the line last returned by EnumOldModelLines. Afterwards no line is marked, so a
// second call without another enumeration step returns null. The caller owns the result.
std::unique_ptr<COVModelLine> COVModelConfig::RemoveOldModelLineItem() {
    if (m_oldLast == m_oldLines.end()) return nullptr;
    std::unique_ptr<COVModelLine> line = std::move(*m_oldLast);
    m_oldLines.erase(m_oldLast);
    m_oldLast = m_oldLines.end();
    return line;
}

void COVModelConfig::AddNewModelLine(COVModelLine& line) {
    // Returned lines live in the link; before one has been created the line is dropped.
    if (m_pCIO) m_pCIO->AddNewModelLine(line);
}

int COVModelConfig::EnumNewModelLines(int first, COVModelLine*& line) {
    line = nullptr;
    return m_pCIO ? m_pCIO->EnumNewModelLines(first, line) : 0;
}

size_t COVModelConfig::GetNewLinesCount() const { return m_pCIO ? m_pCIO->GetNewLinesCount() : 0; }

int COVModelConfig::StopConfigurator(int accepted) { return m_pCIO ? m_pCIO->StopConfigurator(accepted) : 0; }

int COVModelConfig::OLEAutomationInProgress() const { return m_pCIO ? m_pCIO->OLEAutomationInProgress() : 0; }

// Loads the library and lets its InitConfigurator make the link. The library handle is kept as
// long as the link, whose code may lie in it.
uint16_t COVModelConfig::LoadConfigurator(const std::string& name) {
    std::string error;
    m_hConfigDLL = QRXLoadLibrary(name.c_str(), &error);
    if (!m_hConfigDLL) {
        AddErrorMsg(OVMSG_CFG_DLL_LOAD, name.c_str(), nullptr, 0);
        return OVMSG_CFG_DLL_LOAD;
    }
    auto init = m_hConfigDLL->EntryAs<ConfiguratorInit>("InitConfigurator");
    COVCIO* cio = init ? init(this) : nullptr;
    if (!cio) {
        // No link came out of the library, so nothing needs it loaded any longer.
        m_hConfigDLL.reset();
        return OVMSG_CFG_NO_INIT;
    }
    // From here the link is owned and deleted by this object.
    m_pCIO.reset(cio);
    return 0;
}

// An existing link is kept for later runs, so a library is loaded once and Run only empties the
// link.
uint16_t COVModelConfig::CreateConfigurator() {
    if (m_pCIO) return 0;
    if (!m_strConfigDLLName.empty()) return LoadConfigurator(m_strConfigDLLName);
    m_pCIO = std::make_unique<COVCIO>(this);
    return 0;
}

uint16_t COVModelConfig::Run(int verify) {
    // Started again from inside its own wait: the link it waits on stays as it is.
    if (m_pCIO && m_pCIO->OLEAutomationInProgress()) return OVMSG_CFG_BUSY;
    // If another run is waiting, automation calls must keep reaching that one; this run is then
    // refused as busy by the link shown in EnterOLEServerMode.
    if (!COVCIO::IsWaiting()) m_pCOVModelConfig = this;
    uint16_t status = CreateConfigurator();
    if (status == 0) {
        m_bVerifyMode = verify;
        // Drops the lines of the previous run. Those of this run stay after it returns, so that
        // the caller can enumerate them.
        m_pCIO->ClearItems();
        status = verify ? m_pCIO->VerifyConfiguration() : m_pCIO->StartConfigurator();
    }
    // The export follows every start whatever its status, but never a verification.
    if (!verify && !m_strModelExportFileName.empty()) ExportModelInformation(m_strModelExportFileName.c_str());
    // Reset only after the link has returned, because it reads the mark to judge a program that
    // ended without signalling.
    m_bOLEClientUsingCIO = 0;
    return status;
}

uint16_t COVModelConfig::StartConfigurator() { return Run(0); }

uint16_t COVModelConfig::VerifyConfiguration() { return Run(1); }

uint16_t COVModelConfig::ExportModelInformation(const char* file) {
    if (!m_pCIO) return 0;
    if (COVCIO::DoesFileExist(file)) {
        std::string text;
        ovwsprintf(OVMSG_CFG_EXPORT_ASK, file, text);
        const Question& ask = TheQuestion();
        // An existing file is overwritten only after a yes. Without a question set, or after a no,
        // nothing is written and the result is still 0.
        if (!ask || !ask(text)) return 0;
    }
    return m_pCIO->ExportModelInformation(file);
}

// Empties what was sent and the messages; the link and the lines it returned are not touched.
void COVModelConfig::ClearItems() {
    m_pModelInfo.reset();
    m_oldLines.clear();
    m_oldLast = m_oldNext = m_oldLines.end();
    ClearErrorMsg();
}

// Fetching the object marks that an automation client is at work, which makes a program end
// without a done signal an error. The result is null when no run is current.
COVModelConfig* COVModelConfig::GetConfiguratorObject() {
    m_bOLEClientUsingCIO = 1;
    return m_pCOVModelConfig;
}

void COVModelConfig::SetQuestion(Question question) { TheQuestion() = std::move(question); }
