// COVBCProposal, the business component of proposals and proposal templates: a record with a
// stored document (the file group of the prefix "PPSL", or "PPSLTMP" for a template's document)
// and a tree of sections. On top of the file component it keeps, while not in template draft
// mode, the value each field had before its latest change ("FieldRevert" puts it back), and it
// translates section types between display values and their codes.
//
// tagCOVSectionNode is one section while a tree is built and walked. A node owns its first child
// and its next sibling; a tree exists only during one operation. Freeing a tree walks it in a
// loop, so neither a long list of sections nor a deep one can overflow the stack.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/appbase/attach_bc_file.h"

class COVBusObj;

struct tagCOVSectionNode {
    tagCOVSectionNode() = default;
    // Frees the siblings after this node and every descendant, without recursion.
    ~tagCOVSectionNode();
    tagCOVSectionNode(const tagCOVSectionNode&) = delete;
    tagCOVSectionNode& operator=(const tagCOVSectionNode&) = delete;

    std::string strId;
    std::string strParentId;
    std::string strName;
    std::string strTitle;         // the field 24668, copied from template to proposal
    std::string strSequence;      // compared by its integer value (SequenceValue)
    std::string strNotes;         // the field 24679, copied from template to proposal
    std::string strChartOrTableName;
    std::string strReportName;
    std::string strFileName;
    std::string strBusObjName;
    std::string strBusCompName;   // the field 24675
    std::string strSearchSpec;    // the field 24673
    std::string strTableKeyId;    // the section's own id, for table and bullet sections
    std::string strChartWidth;
    std::string strChartHeight;
    std::string strChartCategory;
    std::string strChartPickFunction;
    std::string strChartSeries;
    std::string strType;          // the type code ("File" for an empty type)
    std::string strCreatedSectionId;
    std::string strLocator;
    std::string strCondition;     // a search specification
    std::string strLocatorFilter;
    std::string strChartLocation;
    std::string strDescription;
    std::vector<std::string> arrLiteratureIds;
    int bConditionMet = 0;
    std::unique_ptr<tagCOVSectionNode> pNextSibling;
    std::unique_ptr<tagCOVSectionNode> pFirstChild;
    tagCOVSectionNode* pPrev = nullptr;         // only while the tree is built
    tagCOVSectionNode* pNextPending = nullptr;  // only while the tree is built

    // The integer value of a sequence: optional blanks and sign, then the leading decimal digits
    // (none give 0), held at the limits of int when it lies beyond them.
    static int SequenceValue(const std::string& sequence);
};

class COVBCProposal : public COVBCFile {
    OV_DECLARE_DYNCREATE(COVBCProposal)

protected:
    COVBCProposal();
    ~COVBCProposal() override;

public:
    int CanInvokeMethod(const char* name) override;
    uint16_t OnNewRecord(int before) override;

    // Puts back the value the field had before its latest change; 0 and nothing done in template
    // draft mode or for a field never set. A refused write is returned with its message.
    uint16_t FieldRevert(const char* field);
    // The section type translated in the list of values of the application context: with toCode
    // a display value into its code, else a code into its display value; empty gives empty
    // without a look-up. The result stays in the component until the next call.
    std::string& Lookup(const std::string& value, int toCode);

    // The contexts the generation services put the component in.
    static void SetFocusType(const std::string& focus) { m_strFocusType = focus; }
    static const std::string& GetFocusType() { return m_strFocusType; }
    void SetAppContextType(const std::string& type) { m_strAppContextType = type; }
    const std::string& GetAppContextType() const { return m_strAppContextType; }
    const std::string& GetDocContextType() const { return m_strDocContextType; }
    // A null owner leaves the owner's business object and name as they were.
    void SetOwnerBuscomp(COVBusComp* owner);
    COVBusComp* GetOwnerBuscomp() const { return m_pOwnerBusComp; }
    COVBusObj* GetOwnerBusObj() const { return m_pOwnerBusObj; }
    const std::string& GetOwnerBusCompName() const { return m_strOwnerBusCompName; }
    // The switch of template draft mode itself (the draft-mode setter finds the template first).
    void SetTemplateDraftMode(int mode) { m_bTemplateDraftMode = mode; }
    int IsTemplateDraftMode() const { return m_bTemplateDraftMode; }

    // --- Section trees ----------------------------------------------------------------------------
    // Moves the pending sections whose parent is a node of the level (first to last) under it,
    // and their own sub-sections under them. A moved node leaves the pending list, which owns
    // the nodes still in it.
    static void BuildSubSectionTree(tagCOVSectionNode*& pending, tagCOVSectionNode* level);
    // Inserts the child among the parent's children by its sequence: an empty one goes first,
    // else it goes after the first child whose value is at least its own (and after the children
    // of its own value behind that one, so equal sequences keep their arrival order), else last.
    static void AddChild(tagCOVSectionNode* parent, std::unique_ptr<tagCOVSectionNode> child);
    // Frees the node, the siblings after it and all their descendants.
    static void CleanTree(std::unique_ptr<tagCOVSectionNode> node);

    // Fills a node's type-dependent members from the current section record.
    using SectionFiller = std::function<uint16_t(COVBusComp& sections, tagCOVSectionNode& node)>;
    // The tree of the sections of the proposal or template ownerId: sections is queried for them
    // and each record, in query order, becomes a node with its id, parent id, name, the two
    // copied fields, sequence and type code, then fill runs on it. Top-level sections keep query
    // order; a section whose parent is not in the tree is left out. root is null without
    // sections. A failure is on this component's stack (with sections' messages) and the tree
    // is freed.
    uint16_t ReadSectionTree(COVBusComp& sections, const std::string& ownerId, std::unique_ptr<tagCOVSectionNode>& root,
                             const SectionFiller& fill = {});

protected:
    uint16_t DoInvokeMethod(const char* name, CStringArray& args, std::string& result) override;
    uint16_t SqlSetFieldValue(const char* field, const char* value) override;

private:
    uint16_t ReadSectionNode(COVBusComp& sections, tagCOVSectionNode& node);

    std::map<std::string, std::string> m_mapFieldRevert;
    std::string m_strOwnerBusCompName;
    int m_bTemplateDraftMode = 0;
    std::string m_strDocContextType;
    std::string m_strAppContextType;
    COVBusComp* m_pOwnerBusComp = nullptr;
    COVBusObj* m_pOwnerBusObj = nullptr;
    std::string m_strLookupResult;

    static std::string m_strFocusType;
};
