// The names the proposal components use: texts of the language resource libraries by number
// (resources/appbase/proposal.ENU.str, or the common table where it holds the number) and the
// literal names of lists of values, methods and section-type codes.
#pragma once
#include <cstdint>

// Fields of proposals, templates and their sections.
inline constexpr uint16_t OVSTR_PPSL_LIT_ID_FIELD = 24665;       // a section-literature record's literature
inline constexpr uint16_t OVSTR_PPSL_SECT_ID_FIELD = 24666;      // a section-literature record's section
inline constexpr uint16_t OVSTR_PPSL_CONDITION_FIELD = 24667;    // a template section's condition
inline constexpr uint16_t OVSTR_PPSL_TITLE_FIELD = 24668;        // copied from template to proposal
inline constexpr uint16_t OVSTR_PPSL_LOC_FILTER_FIELD = 24669;   // a template section's locator filter
inline constexpr uint16_t OVSTR_PPSL_SECT_NAME_FIELD = 24670;
inline constexpr uint16_t OVSTR_PPSL_OWNER_ID_FIELD = 24671;     // a section's proposal (or template)
inline constexpr uint16_t OVSTR_PPSL_FILE_NAME_FIELD = 24672;
inline constexpr uint16_t OVSTR_PPSL_SEARCH_FIELD = 24673;       // report, chart, table and bullet sections
inline constexpr uint16_t OVSTR_PPSL_BUSCOMP_FIELD = 24675;      // also organization charts
inline constexpr uint16_t OVSTR_PPSL_LOCATOR_FIELD = 24676;
inline constexpr uint16_t OVSTR_PPSL_SECT_TYPE_FIELD = 24677;
inline constexpr uint16_t OVSTR_PPSL_SEQUENCE_FIELD = 24678;
inline constexpr uint16_t OVSTR_PPSL_NOTES_FIELD = 24679;        // copied from template to proposal
inline constexpr uint16_t OVSTR_PPSL_ACCOUNT_FIELD = 24684;
inline constexpr uint16_t OVSTR_PPSL_NAME_FIELD = 24686;
inline constexpr uint16_t OVSTR_PPSL_OPPTY_FIELD = 24687;
inline constexpr uint16_t OVSTR_PPSL_PARENT_FIELD = 24688;       // a section's parent section
inline constexpr uint16_t OVSTR_PPSL_DECISION_FIELD = 24689;     // a template's decision issue
inline constexpr uint16_t OVSTR_PPSL_TMPL_NAME_FIELD = 24690;
inline constexpr uint16_t OVSTR_PPSL_TMPL_ID_FIELD = 24695;
// Business objects and components.
inline constexpr uint16_t OVSTR_PPSL_TMPL_BC = 24694;
inline constexpr uint16_t OVSTR_PPSL_BUSOBJ = 24701;
inline constexpr uint16_t OVSTR_PPSL_ADMIN_BUSOBJ = 24702;
// The pieces of a search specification, and the row-id field it names.
inline constexpr uint16_t OVSTR_PPSL_BLANK = 20662;
inline constexpr uint16_t OVSTR_PPSL_AND = 26125;
inline constexpr uint16_t OVSTR_PPSL_EQUALS = 26233;
inline constexpr uint16_t OVSTR_PPSL_ROW_ID_FIELD = 26723;

// The lists of values of section types: presentations and documents.
inline constexpr const char* kPpslPresentationTypes = "PRSNT_SECTION_GEN_METHOD";
inline constexpr const char* kPpslDocumentTypes = "PROPOSAL_SECTION_GEN_METHOD";
// The application context of presentations.
inline constexpr const char* kPpslAppPresentation = "MSPpt";

// Section-type codes, compared as exact text.
inline constexpr const char* kPpslSectFile = "File";
inline constexpr const char* kPpslSectReport = "Report";
inline constexpr const char* kPpslSectChart = "Chart";
inline constexpr const char* kPpslSectOrgChart = "Organization Chart";
inline constexpr const char* kPpslSectTable = "Table";
inline constexpr const char* kPpslSectBullet = "Bullet Slide";
inline constexpr const char* kPpslSectTwoColumn = "Two-Column Slide";
inline constexpr const char* kPpslSectLocator = "Locator";

// Fields named by their literal names.
inline constexpr const char* kPpslTypeField = "Type";
inline constexpr const char* kPpslAppTypeField = "Application Type";

// Methods by name.
inline constexpr const char* kPpslMethodFieldRevert = "FieldRevert";
