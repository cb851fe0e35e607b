// Business objects and the relations between business components: the members of a business
// object, links between a parent and a child business component (by a field or through an
// intersection table), joins that bring other tables' columns into a business component's rows,
// and multi-value links that give a field several values from a child business component.
// Plain records with public members; the definitions store owns business objects and links, a
// business-component definition its joins and multi-value links.
//
// The Read* functions fill a record from the repository reader positioned at the first value of
// the record; a failure is set on errors (the store's error stack) and returned.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamgr/repository/ov_object.h"

class COVCdf;
class COVSqlBCDef;
class COVMVLinkDef;

// One member of a business object.
class COVBCDef : public ov::Object {
public:
    std::string m_busCompName;
    std::string m_linkName;  // empty for a member without parent
};

class COVBODef : public ov::Object {
public:
    std::string m_name;
    std::map<std::string, std::unique_ptr<COVBCDef>> m_busCompDefs;  // by business component
    std::string m_primaryBusComp;
    std::string m_queryListBusComp;  // the component holding the saved queries; empty for none
};

class COVJoinDef : public ov::Object {
public:
    void Init(const std::string& sourceTable, const std::string& tableName, const CStringArray& sourceFields,
              const CStringArray& destColumns, const std::string& alias, int outerJoin, COVMVLinkDef* mvLink,
              int visibilityJoin);
    // The intersection table and flag of the join that m_pRefJoinDef leads to (following further
    // references), else this join's own. A chain of references that comes back on itself stops
    // there and answers with this join's own value.
    const std::string& GetInterTableName() const;
    int IsInterOnly() const;
    // Sets m_pRefJoinDef; OVMSG_DEFINITION_CYCLE (and nothing changes) when ref leads back here.
    uint16_t SetRefJoinDef(COVJoinDef* ref);

    int m_bExtensionJoin = 0;
    int m_bInterOnly = 0;
    int m_bOnDemand = 0;
    int m_bVisibilityJoin = 0;
    std::string m_alias;
    CStringArray m_destColumns;   // parallel to m_sourceFields
    std::string m_tableName;
    std::string m_idFieldName;
    std::string m_interTableName;
    int m_bOuterJoin = 0;
    COVMVLinkDef* m_pMVLinkDef = nullptr;
    COVJoinDef* m_pRefJoinDef = nullptr;
    COVJoinDef* m_pPairJoinDef = nullptr;
    std::string m_searchSpec;
    CStringArray m_sourceFields;
    std::string m_sourceTable;
    // Further conditions of the join: a column of the joined table equal to a constant (the list
    // type of a translated code's join, made by the set-up).
    std::vector<std::pair<std::string, std::string>> m_destConstants;

private:
    // The last join of the reference chain; this join when the chain is empty or a cycle.
    const COVJoinDef* RefEnd() const;
};

// What deleting a parent does to the children.
inline constexpr int16_t OVCASCADE_NONE = 0;
inline constexpr int16_t OVCASCADE_CLEAR = 1;
inline constexpr int16_t OVCASCADE_DELETE = 2;

class COVLinkDef : public ov::Object {
public:
    int m_bInterChildDelete = 0;
    int m_bExcludedFromEnum = 0;
    int m_bNoAssociate = 0;
    int m_bNoDelete = 0;
    int m_bNoInsert = 0;
    int m_bSwitch12 = 0;
    int m_bNoUpdate = 0;
    int16_t m_cascadeDelete = OVCASCADE_NONE;
    std::string m_parentBusComp;
    std::string m_childBusComp;
    std::string m_destField;
    std::string m_interParentCol;
    std::string m_interChildCol;
    std::string m_interTable;     // non-empty: many to many
    std::string m_name;
    std::string m_primaryIdField;  // the parent's field holding its primary child's id
    std::string m_searchSpec;
    std::string m_sortSpec;
    std::string m_sourceField;    // "Id" when empty
    int16_t m_visRuleApplied = 3;
};

class COVMVLinkDef : public ov::Object {
public:
    using FieldPosition = std::map<std::string, std::string>::const_iterator;

    // The next parent -> child field pair; past the end childField is emptied. 1 while childField
    // is not empty.
    int EnumParentFieldNames(int first, std::string& parentField, std::string& childField,
                             FieldPosition& position) const;
    // A multi-value field over this link may not change the group's existing current record
    // through the master (outside undo and redo); the value is edited in the group itself.
    bool IsGroupEditOnly() const { return m_bSwitch11 != 0; }

    int16_t m_autoPrimary = 2;
    int m_bSwitch2 = 0;
    int m_bSwitch6 = 0;
    int m_bSwitch7 = 0;
    int m_bSwitch8 = 0;
    int m_bSwitch9 = 0;
    int m_bSwitch10 = 0;
    int m_bSwitch11 = 0;          // group edit only: see IsGroupEditOnly
    int m_bUsePrimaryJoin = 1;
    int m_bVisibilityLink = 0;
    std::string m_destBusComp;
    std::string m_destLink;
    std::string m_interJoinAlias;
    std::string m_primaryJoinAlias;
    std::string m_name;           // the destination business component's name when empty
    std::map<std::string, std::string> m_parentChildFields;
    COVLinkDef* m_pDestLinkDef = nullptr;
    std::string m_primaryIdField;
    std::string m_sourceField;    // "Id" when empty
    std::string m_text14;
    std::string m_text15;
};

// --- Word parsers (false, code unchanged, for a text that matches no word) --------------------

// "Delete" 2, "None" 0, "Clear" 1, without regard to case.
bool ParseCascadeDelete(const std::string& text, int16_t& code);
// Visibility rule words: messages 26759 -> 0, 26819 -> 1, 26760 -> 2, 26765 -> 3.
bool ParseVisRuleApplied(const std::string& text, int16_t& code);
// Automatic primary words: messages 26820 -> 0, 26823 -> 1, 26763 -> 2.
bool ParseAutoPrimary(const std::string& text, int16_t& code);

// --- Readers ----------------------------------------------------------------------------------

// A "Business Object" record with its "Business Object Component" children; name is the one
// asked for (it names the object in messages).
uint16_t ReadBusObjDef(COVCdf& cdf, COVObjectBase& errors, const std::string& name, std::unique_ptr<COVBODef>& def);
uint16_t ReadBusObjCompDef(COVCdf& cdf, COVObjectBase& errors, COVBODef& boDef);
// A "Join" child of a business component, added to bcDef's joins.
uint16_t ReadJoinDef(COVCdf& cdf, COVObjectBase& errors, COVSqlBCDef& bcDef);
// A "Multi Value Link" child of a business component, added to bcDef's multi-value links.
uint16_t ReadMVLinkDef(COVCdf& cdf, COVObjectBase& errors, COVSqlBCDef& bcDef);
// A "Link" record with its checks; registration is the caller's.
uint16_t ReadLinkDef(COVCdf& cdf, COVObjectBase& errors, std::unique_ptr<COVLinkDef>& def);
