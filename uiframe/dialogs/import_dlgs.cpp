/*
 * Puts the pages of a delimited-text import on screen and moves their choices into one shared
 * COVImport engine. The setup page fixes the file, delimiter, header line count and error log
 * path, and the mapping page then ties the current line's columns to fields. Mapping edits reach
 * the engine as they are made, while the setup page translates its radio buttons on OK. The
 * conflict and pick pages are opened by the engine itself through a page provider that registers
 * during static initialization. They answer through engine fields, chiefly m_strChosenId, which
 * takes the last element of the chosen candidate row. The status page shows the resulting counts
 * and starts a viewer on the log.
 */
#include "uiframe/dialogs/import_dlgs.h"

#include "common/string_utils.h"
#include "datamgr/model/product_config.h"
#include "datamgr/repository/side_defs.h"
#include "objmgr/model/model.h"
#include "platform/core/file.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/file_chooser.h"
#include "platform/ui/font.h"
#include "platform/ui/list_box.h"
#include "platform/ui/system.h"
#include "uiframe/controls/frame_services.h"

namespace {

// Counted in bytes, so text with multibyte characters shows fewer characters. The ellipsis comes
// on top of it.
constexpr size_t kMaxShownBytes = 25;

// Without frame services the message is dropped; callers carry on the same way whether or not it
// was shown.
void ShowError(COVFrameServices* mgr, uint16_t number, const CStringArray& parameters = {}) {
    if (mgr) mgr->ShowFrameError(number, parameters);
}

// The separator follows the last value too, so two joined lists can simply be concatenated: "A"
// and "B" with "; " give "A; B; ".
std::string Joined(const CStringArray& values, const std::string& separator) {
    std::string out;
    for (const std::string& value : values) out += value + separator;
    return out;
}

// A control absent from the dialog is passed over.
void SetItemText(ovui::Dialog& dlg, uint32_t id, const std::string& text) {
    if (ovui::Window* w = dlg.getDlgItem(id)) w->setText(text);
}

}  // namespace

// The wizard's conflict and pick pages, which every import of the framework shows.
namespace {
// The engine's way to these dialogs without knowing their classes. The return value is just the
// modal result; the user's actual decision is left in the engine's fields by the page.
class DialogPages : public COVImportPages {
public:
    DialogPages() { OVInstallImportPages(this); }
    // The page keeps a reference to rows, which is sound because doModal returns before the
    // caller's rows can go away.
    int ShowConflictPage(COVImport& engine, const CStringArray& keyValues, const CStringArray& auxValues,
                         const COVImportRows& rows) override {
        COVImportConfResDlg page(keyValues, auxValues, rows, &engine, engine.m_pFrameMgr, Parent(engine));
        return page.doModal();
    }
    int ShowPickPage(COVImport& engine, const CStringArray& values, const COVImportRows& rows,
                     const std::string& field) override {
        COVImportPickDlg page(values, rows, &engine, field, engine.m_pFrameMgr, Parent(engine));
        return page.doModal();
    }

private:
    // Without a frame manager the pages run with no parent window.
    static ovui::Window* Parent(const COVImport& engine) {
        return engine.m_pFrameMgr ? engine.m_pFrameMgr->GetMainWnd() : nullptr;
    }
};
// Constructing this object is what installs the pages, so it matters although nothing else here
// refers to it. Static storage keeps the installed pointer valid while the program runs.
DialogPages g_dialogPages;
}  // namespace

// Each row adds one entry, even an empty row, because the conflict and pick pages use the selected
// list index as an index into the same rows.
void OVFillCandidateList(ovui::ListBox& list, const COVImportRows& rows, const std::string& separator) {
    list.resetContent();
    for (const CStringArray& row : rows) {
        std::string entry;
        // Written as i + 1 < size rather than i < size - 1: for an empty row the unsigned
        // subtraction would wrap to a huge bound.
        for (size_t i = 0; i + 1 < row.size(); ++i) entry += row[i] + separator;
        list.addString(entry);
    }
    // Preselecting the first candidate lets the user confirm without clicking in the list. With no
    // rows nothing is selected, and the pages handle the index -1.
    if (!rows.empty()) list.setCurSel(0);
}

std::string OVShortenImportValue(const std::string& value, int width, const std::string& ellipsis,
                                 const ovui::Font& font) {
    // A value that fits is returned whole, even when it is longer than the byte limit below.
    if (font.textExtent(value).cx <= width) return value;
    size_t end = 0;
    // Grows the prefix one whole character at a time, so end is a character boundary. With
    // characters 10 pixels wide and a width of 55, "abcdefgh" stops at "abcde" (50), since the
    // sixth would reach 60. The ellipsis is not measured, so the caller has to leave room for it.
    for (size_t next = 0; next < value.size(); next = ov::NextChar(value, next)) {
        const size_t after = ov::NextChar(value, next);
        if (after > kMaxShownBytes || font.textExtent(value.substr(0, after)).cx >= width) break;
        end = after;
    }
    return value.substr(0, end) + ellipsis;
}

std::string OVElideMiddle(const std::string& text, int width, const std::string& ellipsis, const ovui::Font& font) {
    if (font.textExtent(text).cx <= width) return text;
    // Characters are taken from the end and the start in turn while the whole still fits.
    size_t head = 0, tail = text.size();
    // With characters and dots 10 pixels wide, "..." as the ellipsis and a width of 60, "abcdefgh"
    // grows through "...h" (40), "a...h" (50) and "a...gh" (60), then stops because "ab...gh"
    // needs 70. Starting from the end gives the tail the extra character.
    for (bool fromEnd = true; head < tail; fromEnd = !fromEnd) {
        size_t nextHead = head, nextTail = tail;
        if (fromEnd) nextTail = ov::PrevChar(text, tail);
        else nextHead = ov::NextChar(text, head);
        // Keeps the two parts from overlapping, which would show the same characters twice.
        if (nextHead > nextTail) break;
        const std::string candidate = text.substr(0, nextHead) + ellipsis + text.substr(nextTail);
        // If even the first candidate is too wide, head and tail are still at their starting
        // points and the result is the bare ellipsis.
        if (font.textExtent(candidate).cx > width) break;
        head = nextHead;
        tail = nextTail;
    }
    return text.substr(0, head) + ellipsis + text.substr(tail);
}

// --- Setup ----------------------------------------------------------------------------------------

COVImportSetupDlg::COVImportSetupDlg(COVImport* engine, COVFrameServices* frameMgr, ovui::Window* parent)
    : ovui::Dialog(OVDLG_IMPORT_SETUP, parent), m_pEngine(engine), m_pFrameMgr(frameMgr) {}

// The file and source names go straight to and from the engine. The radio groups use the dialog's
// own indexes, which onOK converts into engine values.
void COVImportSetupDlg::doDataExchange(ovui::DataExchange& dx) {
    ovui::ddxText(dx, OVIDC_IMPORT_FILE, m_pEngine->m_strImportFileName);
    ovui::ddxCBString(dx, OVIDC_IMPORT_SOURCE, m_pEngine->m_strImportSrcName);
    ovui::ddxRadio(dx, OVIDC_IMPORT_COMMA, m_nDelimiterChoice);
    ovui::ddxRadio(dx, OVIDC_IMPORT_REPORT, m_nConflictModeChoice);
}

bool COVImportSetupDlg::onInitDialog() {
    centerWindow();
    if (auto* sources = dynamic_cast<ovui::ComboBox*>(getDlgItem(OVIDC_IMPORT_SOURCE))) {
        sources->resetContent();
        // Named sources come first and the user-defined one last, so the initial selection is a
        // named source whenever the import object has one.
        if (m_pEngine->m_pImportObjDef)
            for (const std::string& name : m_pEngine->m_pImportObjDef->m_srcNames) sources->addString(name);
        sources->addString(m_pEngine->GetLocalString(OVTXT_IMPORT_USER_SOURCE));
        sources->setCurSel(0);
        // Set before updateData(false), which would otherwise show whatever source name the engine
        // still held.
        m_pEngine->m_strImportSrcName = sources->getLBText(0);
    }
    updateData(false);
    // Brings the header box and the hint into line with the initial source, as a later selection
    // by the user does.
    OnSelectImportSrc();
    return true;
}

// A named source implies a header line: the box is checked and locked. The user-defined source
// unlocks it and starts it unchecked, so switching sources discards an earlier tick. onOK reads
// the check state even when the box is disabled, so it has to be right here.
void COVImportSetupDlg::OnSelectImportSrc() {
    auto* sources = dynamic_cast<ovui::ComboBox*>(getDlgItem(OVIDC_IMPORT_SOURCE));
    const std::string source = sources && sources->getCurSel() >= 0 ? sources->getLBText(sources->getCurSel()) : "";
    auto* header = dynamic_cast<ovui::Button*>(getDlgItem(OVIDC_IMPORT_HEADER));
    const bool user = ov::EqualsNoCase(source, m_pEngine->GetLocalString(OVTXT_IMPORT_USER_SOURCE));
    if (header) {
        header->setCheck(user ? 0 : 1);
        header->enable(user);
    }
    SetItemText(*this, OVIDC_IMPORT_SOURCE_TEXT,
                user ? m_pEngine->GetLocalString(OVTXT_IMPORT_USER_SOURCE_HINT) : OVFormatMessage(OVTXT_IMPORT_NAMED_SOURCE, {source}, 8));
}

void COVImportSetupDlg::OnBrowse() {
    ovui::FileChooser chooser(ovui::FileChooser::Mode::Open, m_pEngine->m_strImportFileName,
                              m_pEngine->GetLocalString(OVTXT_IMPORT_EXTENSION), m_pEngine->GetLocalString(OVTXT_IMPORT_FILTER));
    if (!chooser.run(this)) return;
    m_pEngine->m_strImportFileName = chooser.path();
    // The box must show the new path as well, because onOK reads the file name back from it and
    // would overwrite the engine's copy.
    SetItemText(*this, OVIDC_IMPORT_FILE, chooser.path());
}

bool COVImportSetupDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == OVIDC_IMPORT_BROWSE && code == ovui::BN_CLICKED) {
        OnBrowse();
        return true;
    }
    if (id == OVIDC_IMPORT_SOURCE && code == ovui::CBN_SELENDOK) {
        OnSelectImportSrc();
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}

void COVImportSetupDlg::onOK() {
    // A failed exchange leaves the page open with the remaining settings untouched.
    if (!updateData(true)) return;
    // A negative index means that no button is chosen and falls back to mode 0.
    m_pEngine->m_nConflictMode = m_nConflictModeChoice < 0 ? 0 : m_nConflictModeChoice;
    // Index 0 is comma and 1 is tab; with another index the engine keeps the delimiter it has.
    if (m_nDelimiterChoice == 0) m_pEngine->m_nDelimiter = ',';
    else if (m_nDelimiterChoice == 1) m_pEngine->m_nDelimiter = '\t';
    auto* header = dynamic_cast<ovui::Button*>(getDlgItem(OVIDC_IMPORT_HEADER));
    m_pEngine->m_nHeaderLines = header && header->getCheck() == 1 ? 1 : 0;
    const COVProductConfig* config = m_pFrameMgr ? m_pFrameMgr->GetProductConfig() : nullptr;
    std::string root = config ? config->m_clientRootDir : std::string();
    // The client root as the model resolved it: an empty ClientRootDir is the configuration
    // file's folder, never the file system's root.
    if (COVModel* model = m_pFrameMgr ? m_pFrameMgr->GetModel() : nullptr)
        if (!model->GetDirMgr().GetClientRoot().empty()) root = model->GetDirMgr().GetClientRoot();
    // The three parts are joined as they stand, so the folder text has to bring its own path
    // separators.
    m_pEngine->m_strErrorLogName =
        root + m_pEngine->GetLocalString(OVTXT_IMPORT_LOG_FOLDER) + m_pEngine->GetLocalString(OVTXT_IMPORT_LOG_NAME);
    // Checked last: the other settings are already in the engine by now, which does no harm
    // because the page stays open and the next OK writes them again.
    if (m_pEngine->m_strImportFileName.empty()) {
        ShowError(m_pFrameMgr, OVMSG_IMPORT_NO_FILE);
        return;
    }
    endDialog(ovui::IDOK);
}

// --- Field mapping --------------------------------------------------------------------------------

COVImportMapFieldDlg::COVImportMapFieldDlg(COVImport* engine, COVFrameServices* frameMgr, ovui::Window* parent)
    : ovui::Dialog(OVDLG_IMPORT_MAP, parent), m_pEngine(engine), m_pFrameMgr(frameMgr) {}

// Null when the control is absent or is not a list box; callers test for it.
ovui::ListBox* COVImportMapFieldDlg::Source() const { return dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_IMPORT_MAP_SOURCE)); }

ovui::ListBox* COVImportMapFieldDlg::Dest() const { return dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_IMPORT_MAP_DEST)); }

bool COVImportMapFieldDlg::onInitDialog() {
    centerWindow();
    // The file's name on one line: a long path loses its middle, not its end.
    if (ovui::Window* file = getDlgItem(OVIDC_IMPORT_MAP_FILE)) {
        const ovui::Font& font = file->font() ? *file->font() : ovui::System::defaultFont();
        file->setText(OVElideMiddle(m_pEngine->m_strImportFileName, file->clientRect().width(),
                                    m_pEngine->GetLocalString(OVTXT_IMPORT_ELLIPSIS), font));
    }
    // Two thirds of the list's width go to the value, for example 200 of 300 pixels. RebuildSource
    // derives its shortening limit from this, so it has to be set first.
    if (ovui::ListBox* source = Source()) m_nTabPosition = source->clientRect().width() * 2 / 3;
    m_pEngine->GotoFirstLine();
    // The destination list is filled first because RebuildSource ends by selecting a column and
    // looking up its field in that list.
    RebuildDest();
    RebuildSource();
    return true;
}

// A column counts as fixed when it has a map and the source definition itself maps that field.
// Without a source definition this gives 0, so each column stays editable.
int COVImportMapFieldDlg::IsSourceFieldMapped(unsigned column) const {
    if (!m_pEngine->m_pImportSrcDef) return 0;
    const COVImportMap* map = m_pEngine->FindMapFrom(column);
    return map && IsDestFieldMapped(map->m_strField) ? 1 : 0;
}

int COVImportMapFieldDlg::IsDestFieldMapped(const std::string& field) const {
    return m_pEngine->m_pImportSrcDef && m_pEngine->m_pImportSrcDef->m_fieldMapsByName.count(field) ? 1 : 0;
}

void COVImportMapFieldDlg::RebuildDest() {
    ovui::ListBox* dest = Dest();
    if (!dest) return;
    dest->resetContent();
    // The first entry stands for "no field"; OnSelDest takes it as a request to remove the
    // column's map.
    dest->addString(m_pEngine->GetLocalString(OVTXT_IMPORT_NO_FIELD));
    // Fields fixed by the source definition are left out, so the user cannot assign them to
    // another column. Entries are display names, which OnSelDest turns back into field names.
    for (const std::string& field : m_pEngine->m_arrImportFields)
        if (!IsDestFieldMapped(field)) dest->addString(m_pEngine->m_mapFieldToDisplay[field]);
}

// Runs again after each move to another line, since the values come from the current line. The
// maps belong to columns and carry over unchanged.
void COVImportMapFieldDlg::RebuildSource() {
    ovui::ListBox* source = Source();
    if (!source) return;
    source->resetContent();
    const ovui::Font& font = source->font() ? *source->font() : ovui::System::defaultFont();
    const std::string& ellipsis = m_pEngine->GetLocalString(OVTXT_IMPORT_ELLIPSIS);
    // One ellipsis width is for the ellipsis that shortening appends unmeasured, the other keeps a
    // gap before the field name. With a position of 200 and an ellipsis of 12 the limit is 176, so
    // a shortened value with its ellipsis stays below 188.
    const int limit = m_nTabPosition - 2 * font.textExtent(ellipsis).cx;
    for (int i = 0; i < m_pEngine->m_nColumnCount; ++i) {
        std::string value;
        m_pEngine->GetField(unsigned(i), value);
        const COVImportMap* map = m_pEngine->FindMapFrom(unsigned(i));
        const std::string field = map ? m_pEngine->m_mapFieldToDisplay[map->m_strField] : m_pEngine->GetLocalString(OVTXT_IMPORT_NO_FIELD);
        // The tab is also the separator by which OnSelDest and ReplaceDestName split the entry
        // again, so the format must match theirs.
        source->addString(OVShortenImportValue(value, limit, ellipsis, font) + "\t" + field);
    }
    source->setCurSel(0);
    OnSelSource();
    const int line = m_pEngine->m_nCurrentLine;
    if (ovui::Window* prev = getDlgItem(OVIDC_IMPORT_MAP_PREV)) prev->enable(line > 0);
    if (ovui::Window* next = getDlgItem(OVIDC_IMPORT_MAP_NEXT)) next->enable(line + 1 < m_pEngine->m_nLineCount);
    // Only the first line is announced as a header, and only if the setup page recorded one.
    const bool header = line == 0 && m_pEngine->m_nHeaderLines > 0;
    SetItemText(*this, OVIDC_IMPORT_MAP_PROMPT,
                OVFormatMessage(OVTXT_IMPORT_PROMPT,
                                {m_pEngine->GetLocalString(header ? OVTXT_IMPORT_HEADER_LINE : OVTXT_IMPORT_CURRENT_LINE)}, 8));
    UpdateRecordNo();
}

void COVImportMapFieldDlg::UpdateRecordNo() {
    SetItemText(*this, OVIDC_IMPORT_MAP_LINE,
                OVFormatMessage(OVTXT_IMPORT_LINE_OF,
                                {std::to_string(m_pEngine->m_nCurrentLine + 1), std::to_string(m_pEngine->m_nLineCount)}, 8));
}

void COVImportMapFieldDlg::OnSelSource() {
    ovui::ListBox* source = Source();
    ovui::ListBox* dest = Dest();
    if (!source || !dest) return;
    const int column = source->getCurSel();
    if (column < 0) return;
    // A column fixed by the source definition cannot be remapped. Its field is not in the
    // destination list either, so the selection is cleared along with disabling the list.
    if (IsSourceFieldMapped(unsigned(column))) {
        dest->setCurSel(-1);
        dest->enable(false);
        return;
    }
    dest->enable(true);
    const COVImportMap* map = m_pEngine->FindMapFrom(unsigned(column));
    // An unmapped column selects nothing, not even the "no field" entry.
    dest->setCurSel(map ? dest->findStringExact(-1, m_pEngine->m_mapFieldToDisplay[map->m_strField]) : -1);
}

// Swaps the field name behind the tab and keeps the value as already shortened: "Paris\tCity"
// becomes "Paris\tRegion". The entry is deleted and inserted at the same index, so list positions
// still equal column numbers, and the selection is then restored.
void COVImportMapFieldDlg::ReplaceDestName(int index, const std::string& name) {
    ovui::ListBox* source = Source();
    if (!source || index < 0) return;
    const std::string entry = source->getText(index);
    source->deleteString(index);
    source->insertString(index, entry.substr(0, entry.find('\t')) + "\t" + name);
    source->setCurSel(index);
}

void COVImportMapFieldDlg::OnSelDest() {
    ovui::ListBox* source = Source();
    ovui::ListBox* dest = Dest();
    if (!source || !dest || source->getCurSel() < 0 || dest->getCurSel() < 0) return;
    const int index = source->getCurSel();
    const unsigned column = unsigned(index);
    const std::string chosen = dest->getText(dest->getCurSel());
    const std::string entry = source->getText(index);
    const std::string current = entry.substr(entry.find('\t') + 1);
    // Choosing the field already shown leaves the maps alone.
    if (chosen == current) return;
    COVImportMap* map = m_pEngine->FindMapFrom(column);
    if (chosen == m_pEngine->GetLocalString(OVTXT_IMPORT_NO_FIELD)) {
        if (map) {
            // The field entry goes first because its name is read from the map, which the next
            // call takes out of the engine.
            m_pEngine->RemoveFieldMap(map->m_strField, map);
            m_pEngine->RemoveMap(map);
        }
    } else {
        const std::string field = m_pEngine->m_mapDisplayToField[chosen];
        // Copied before AddMap is called for the same column, so the old name is still at hand for
        // removing its entry.
        const std::string previous = map ? map->m_strField : "";
        if (COVImportMap* added = m_pEngine->AddMap(column, field)) {
            m_pEngine->AddFieldMap(field, added);
            // Moving a column from "City" to "Region" registers "Region" and then drops "City".
            // When both names are equal the removal is skipped, as it would undo the entry just
            // added.
            if (!previous.empty() && previous != field) m_pEngine->RemoveFieldMap(previous, added);
        }
    }
    ReplaceDestName(index, chosen);
}

// The destination list needs no rebuilding, since it does not depend on the line. The selection
// returns to the first column.
void COVImportMapFieldDlg::OnPrev() {
    m_pEngine->GotoPrevLine();
    RebuildSource();
}

void COVImportMapFieldDlg::OnNext() {
    m_pEngine->GotoNextLine();
    RebuildSource();
}

bool COVImportMapFieldDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == OVIDC_IMPORT_MAP_SOURCE && code == ovui::LBN_SELCHANGE) OnSelSource();
    else if (id == OVIDC_IMPORT_MAP_DEST && code == ovui::LBN_SELCHANGE) OnSelDest();
    else if (id == OVIDC_IMPORT_MAP_PREV && code == ovui::BN_CLICKED) OnPrev();
    else if (id == OVIDC_IMPORT_MAP_NEXT && code == ovui::BN_CLICKED) OnNext();
    else return ovui::Dialog::onCommand(id, code, control);
    return true;
}

void COVImportMapFieldDlg::onOK() {
    // The maps are already in the engine, so OK has nothing to save and merely refuses an import
    // without a single mapped column.
    if (m_pEngine->CountMaps() == 0) {
        ShowError(m_pFrameMgr, OVMSG_IMPORT_NOTHING_MAPPED);
        return;
    }
    endDialog(ovui::IDOK);
}

// --- Status ---------------------------------------------------------------------------------------

COVImportStatusDlg::COVImportStatusDlg(COVImport* engine, COVFrameServices* frameMgr, ovui::Window* parent)
    : ovui::Dialog(OVDLG_IMPORT_STATUS, parent), m_pEngine(engine), m_pFrameMgr(frameMgr) {}

void COVImportStatusDlg::doDataExchange(ovui::DataExchange& dx) {
    ovui::ddxText(dx, OVIDC_IMPORT_STATUS_LINES, m_nDataLines);
    ovui::ddxText(dx, OVIDC_IMPORT_STATUS_INSERTED, m_pEngine->m_nInserted);
    ovui::ddxText(dx, OVIDC_IMPORT_STATUS_WARNED, m_pEngine->m_nWarned);
    ovui::ddxText(dx, OVIDC_IMPORT_STATUS_REJECTED, m_pEngine->m_nRejected);
}

bool COVImportStatusDlg::onInitDialog() {
    centerWindow();
    // The header is not data: 101 lines with one header line show as 100. Computed before
    // updateData(false), which displays it.
    m_nDataLines = m_pEngine->m_nLineCount - m_pEngine->m_nHeaderLines;
    updateData(false);
    if (m_pEngine->m_bAbort) SetItemText(*this, OVIDC_IMPORT_STATUS_HEADING, m_pEngine->GetLocalString(OVTXT_IMPORT_ABORTED));
    return true;
}

void COVImportStatusDlg::OnMore() {
    // The viewer's command line as an argument vector: the log's path is one whole argument.
    const std::string command = m_pEngine->GetLocalString(OVTXT_IMPORT_VIEWER);
    std::vector<std::string> argv;
    const char* cursor = command.c_str();
    for (;;) {
        std::string token;
        GetNextToken(token, cursor);
        if (token.empty()) break;
        argv.push_back(token == "%1" ? m_pEngine->m_strErrorLogName : ov::ReplaceAll(token, "%1", m_pEngine->m_strErrorLogName));
    }
    // This formatted line is for the error message only; the process is started from argv.
    const std::string shown = OVFormatMessage(OVTXT_IMPORT_VIEWER, {m_pEngine->m_strErrorLogName}, 8);
    // An empty command is reported like a failed start, and the short circuit keeps StartProcess
    // from being called without a program.
    if (argv.empty() || !ov::StartProcess(argv).started) ShowError(m_pFrameMgr, OVMSG_IMPORT_VIEWER_FAILED, {shown});
}

bool COVImportStatusDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == OVIDC_IMPORT_STATUS_LOG && code == ovui::BN_CLICKED) {
        OnMore();
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}

// --- Conflict resolution --------------------------------------------------------------------------

COVImportConfResDlg::COVImportConfResDlg(const CStringArray& keyValues, const CStringArray& auxValues,
                                         const COVImportRows& rows, COVImport* engine, COVFrameServices* frameMgr,
                                         ovui::Window* parent)
    : ovui::Dialog(OVDLG_IMPORT_CONFLICT, parent), m_arrKeyValues(keyValues), m_arrAuxValues(auxValues), m_rows(rows),
      m_pEngine(engine), m_pFrameMgr(frameMgr) {}

void COVImportConfResDlg::doDataExchange(ovui::DataExchange& dx) { ovui::ddxRadio(dx, OVIDC_IMPORT_CONFLICT_SKIP, m_nChoice); }

bool COVImportConfResDlg::onInitDialog() {
    centerWindow();
    const std::string& separator = m_pEngine->GetLocalString(OVTXT_IMPORT_SEPARATOR);
    // Key and auxiliary values read as one line because Joined ends each list with a separator.
    SetItemText(*this, OVIDC_IMPORT_VALUES, Joined(m_arrKeyValues, separator) + Joined(m_arrAuxValues, separator));
    if (auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_IMPORT_CONFLICT_ROWS)))
        OVFillCandidateList(*list, m_rows, separator);
    updateData(false);
    return true;
}

void COVImportConfResDlg::onOK() {
    updateData(true);
    // The buttons in their order: skip, skip every conflict, a new record, update the selected one.
    static constexpr int kChoices[] = {0, 3, 2, 1};
    // Button positions differ from the engine's codes: the second button (index 1) gives 3 and the
    // fourth (index 3) gives 1. An index out of range, as when no button is chosen, counts as 0,
    // skip.
    m_pEngine->m_nConflictChoice = m_nChoice >= 0 && m_nChoice < 4 ? kChoices[m_nChoice] : 0;
    if (m_pEngine->m_nConflictChoice == 1) {
        auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_IMPORT_CONFLICT_ROWS));
        const int row = list ? list->getCurSel() : -1;
        // An update needs a record id, the last element of the selected row. Without a selection
        // or with an empty row, where back() would be undefined, the choice falls back to skip.
        if (row >= 0 && size_t(row) < m_rows.size() && !m_rows[size_t(row)].empty())
            m_pEngine->m_strChosenId = m_rows[size_t(row)].back();
        else
            m_pEngine->m_nConflictChoice = 0;
    }
    endDialog(ovui::IDOK);
}

// Sets the flag and then closes through onOK, so the page returns IDOK as it does for a normal
// answer and still records a choice. m_bAbort is what tells the two apart.
void COVImportConfResDlg::OnAbort() {
    m_pEngine->m_bAbort = 1;
    onOK();
}

bool COVImportConfResDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == OVIDC_IMPORT_CONFLICT_ABORT && code == ovui::BN_CLICKED) {
        OnAbort();
        return true;
    }
    return ovui::Dialog::onCommand(id, code, control);
}

// --- Pick -----------------------------------------------------------------------------------------

COVImportPickDlg::COVImportPickDlg(const CStringArray& values, const COVImportRows& rows, COVImport* engine,
                                   const std::string& field, COVFrameServices* frameMgr, ovui::Window* parent)
    : ovui::Dialog(OVDLG_IMPORT_PICK, parent), m_arrValues(values), m_rows(rows), m_pEngine(engine), m_strField(field),
      m_pFrameMgr(frameMgr) {}

// Only the displayed values and rows are prepared here; there is no data exchange, because the two
// buttons write the answer themselves.
bool COVImportPickDlg::onInitDialog() {
    centerWindow();
    const std::string& separator = m_pEngine->GetLocalString(OVTXT_IMPORT_SEPARATOR);
    SetItemText(*this, OVIDC_IMPORT_VALUES, Joined(m_arrValues, separator));
    if (auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_IMPORT_PICK_ROWS))) OVFillCandidateList(*list, m_rows, separator);
    setText(OVFormatMessage(OVTXT_IMPORT_PICK_TITLE, {m_strField}, 8));
    SetItemText(*this, OVIDC_IMPORT_PICK_PROMPT, OVFormatMessage(OVTXT_IMPORT_PICK_PROMPT, {m_strField, m_strField}, 8));
    return true;
}

void COVImportPickDlg::OnNew() {
    // An empty id is the answer for "new". It has to be cleared because the field is shared with
    // the conflict page and may still hold an earlier choice.
    m_pEngine->m_strChosenId.clear();
    endDialog(ovui::IDOK);
}

void COVImportPickDlg::OnPick() {
    auto* list = dynamic_cast<ovui::ListBox*>(getDlgItem(OVIDC_IMPORT_PICK_ROWS));
    const int row = list ? list->getCurSel() : -1;
    // Takes the row's last element, its id. With nothing selected or an empty row the id is empty,
    // which is the same answer as OnNew gives.
    m_pEngine->m_strChosenId = row >= 0 && size_t(row) < m_rows.size() && !m_rows[size_t(row)].empty() ? m_rows[size_t(row)].back() : "";
    endDialog(ovui::IDOK);
}

bool COVImportPickDlg::onCommand(uint32_t id, uint32_t code, ovui::Window* control) {
    if (id == OVIDC_IMPORT_PICK_NEW && code == ovui::BN_CLICKED) OnNew();
    else if (id == OVIDC_IMPORT_PICK_PICK && code == ovui::BN_CLICKED) OnPick();
    else return ovui::Dialog::onCommand(id, code, control);
    return true;
}
