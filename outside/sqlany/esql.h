// Our embedded-SQL client layer: the calls, descriptors and communication area through which the
// database connector runs statements, backed by an SQLite 3 database file. It keeps embedded
// SQL's behaviour: a transaction begins before the first change and lasts until commit or
// rollback; a connection has variables for long texts; cursors fetch arrays of rows; long
// column values are read in pieces from an offset; every call answers in the area's code.
//
// A call takes the area of its connection, clears its code, argument and counts, and leaves:
//   code     0 done; 100 no (further) row, or a write that touched no row; below 0 a failure
//            (the codes below), whose text esql_error_text gives
//   arg      the message argument: the index name of a duplicate key
//   diag[2]  the row count: rows written by a change, rows fetched, bytes read by a piece
//   diag[3]  the values a fetch cut (their indicators above 0)
// Texts are UTF-8. No text the layer makes holds a user name or a password.
#pragma once
#include <cstdint>

extern "C" {

// Codes of EsqlArea::code.
enum : int32_t {
    ESQL_OK = 0,
    ESQL_NO_ROW = 100,              // a fetch past the end; a write that touched no row
    ESQL_LOST = -100,               // the database file can no longer be used: connect again
    ESQL_NOT_CONNECTED = -101,      // the area has no connection
    ESQL_BAD_LOGON = -103,          // user name or password refused
    ESQL_DUPLICATE_KEY = -196,      // a unique index refused a change; arg names the index
    ESQL_ERROR = -1,                // a statement failed; the text says why
    ESQL_BAD_PARAMETERS = -2,       // connection parameters refused
    ESQL_NO_DATABASE = -3,          // the database file is missing or is not a database
    ESQL_BAD_CALL = -4,             // unknown statement or cursor, unusable descriptor
    ESQL_BAD_VALUE = -5,            // a value does not convert (a date or time)
    ESQL_BUSY = -6,                 // another connection holds the database too long
};

// Variable types. ESQL_STRING: a text ended by a zero byte. ESQL_NUMBER, for the values of
// markers only: a text as ESQL_STRING, which, when it is a decimal number (sign, digits, a point,
// an exponent), is bound as that number (an integer when it is one that fits 64 bits), so that
// the database compares it by value with whatever it is compared with; any other text (a LIKE
// pattern of a number, say) is bound as the text.
enum : int16_t { ESQL_STRING = 460, ESQL_NUMBER = 484 };
// For fetches only, the shown forms of dates, times and timestamps: a text as ESQL_STRING, except
// that a value that reads as a stored value of the kind is put in its shown form (by Date_format,
// Time_format or Timestamp_format, as esql_from_stored writes it) when that fits the variable.
// The variable's shown tells which was put.
enum : int16_t { ESQL_SHOWN_DATE = 471, ESQL_SHOWN_TIME = 472, ESQL_SHOWN_TIMESTAMP = 473 };

// Kinds of date and time values for the host-value conversions.
enum : int32_t { ESQL_DATE = 1, ESQL_TIME = 2, ESQL_TIMESTAMP = 3 };

// The communication area of one connection. Zero it, or let esql_init do so.
struct EsqlArea {
    char id[8];           // "ESQLAREA" (not terminated)
    int32_t size;         // sizeof(EsqlArea)
    int32_t code;         // the last call's code
    int32_t argLength;    // bytes in arg
    char arg[72];         // the message argument, zero-terminated
    int32_t diag[6];      // diag[2]: the row count
    void* state;          // the layer's own; set by esql_init, freed by esql_fini
};

// One variable of a descriptor. For ESQL_STRING, data holds at most length bytes and a zero byte.
// indicator: below 0 NULL; on a fetch or a piece above 0 the full length of a value that did not
// fit (the value is then cut to length bytes), else 0. A null indicator pointer reads as 0.
// filled: on a fetch or a piece, the bytes put into data before its zero byte (0 for NULL).
// shown: on a fetch into an ESQL_SHOWN_ variable, 1 when data holds the value's shown form, 0 when
// it holds the value as stored (NULL, empty, cut, no value of the kind, or a shown form too long).
struct EsqlVar {
    int16_t type;
    int32_t length;
    char* data;
    int32_t* indicator;
    char name[32];
    int32_t filled;
    int32_t shown;
};

// A column of a fetch into a sink (esql_fetch_rows): ESQL_STRING, or an ESQL_SHOWN_ type whose
// shown form is put where it is at most length bytes.
struct EsqlColumn {
    int16_t type;
    int32_t length;
};

// A value of a row esql_fetch_rows hands to its sink, as the database holds it for the row: data
// null for NULL, else bytes bytes and a zero byte after them, lasting until the sink returns. A
// number's text is the layer's, as an ESQL_STRING variable gets it: an integer's digits, a real's
// plain decimal text (at most 15 significant digits, esql::NumberText). A value of an ESQL_SHOWN_
// column is in its shown form (shown 1) where it reads as a stored value of the kind, is at most
// the column's length and so is its shown form; else as stored (shown 0). Nothing is cut.
struct EsqlValue {
    const char* data;
    int32_t bytes;
    int32_t shown;
};

// Takes the count values of one fetched row, in the order of the columns; context is the
// fetch's.
typedef void (*EsqlRowSink)(void* context, const EsqlValue* values, int32_t count);

// A descriptor of variables. esql_alloc_descriptor sets allocated and used to the count; a caller
// may lower used. var points at the descriptor's own array of allocated variables.
struct EsqlDescriptor {
    char id[8];           // "ESQLDESC" (not terminated)
    int32_t size;         // bytes of this header
    int32_t allocated;
    int32_t used;
    EsqlVar* var;
    void* buffers;        // the layer's: the buffers esql_fill_descriptor made
};

// Readies the area for a connection: 1, or 0 when memory cannot be had.
int esql_init(EsqlArea* area);
// Disconnects when connected and frees the area's state.
void esql_fini(EsqlArea* area);

// Connects with a parameter text "KEY=value;KEY=value": UID user, PWD password, DBF database
// file, OWNER the table owner (the name the engine writes before every table; the file is
// attached under it), START (taken and ignored: no program is ever started). Keys ignore case; a
// value in double quotes may hold ';' and '=' (a doubled quote stands for one, see
// esql_quote_parameter). An unknown or repeated key, a missing UID, DBF or OWNER, or an owner
// that is not a plain name: ESQL_BAD_PARAMETERS. A missing file or one that is not a database:
// ESQL_NO_DATABASE. A user the database's users table does not know, or a wrong password:
// ESQL_BAD_LOGON. The layer keeps no copy of the password.
void esql_connect(EsqlArea* area, const char* parameters);
// Rolls back an open transaction, drops statements, cursors and variables, and disconnects.
void esql_disconnect(EsqlArea* area);
// Writes value in double quotes, each quote doubled, into out (size bytes, terminated) and
// returns the length of the whole quoted text; out is left empty when it is too small.
int32_t esql_quote_parameter(const char* value, char* out, int32_t size);

// Sets a database option from the first variable of value: Date_order ("MDY", "DMY" or "YMD":
// the order of a date's numbers read by esql_to_stored), Date_format, Time_format and
// Timestamp_format (written by esql_from_stored; YYYY, YY, MM, DD, HH, NN, SS stand for the
// parts), Row_counts and Non_keywords (recorded only). Other names: ESQL_ERROR.
void esql_set_option(EsqlArea* area, const char* name, const EsqlDescriptor* value);
// The recorded value of an option into out (size bytes); code ESQL_NO_ROW when never set.
void esql_get_option(EsqlArea* area, const char* name, char* out, int32_t size);

// Prepares a statement; *statement receives its number (above 0). Markers "?" take the values
// of the descriptor given at execute or open, in order. Besides SQL, a connection takes
// "CREATE VARIABLE name type", "SET name = expression" and "DROP VARIABLE name"; a variable's
// name in a later statement stands for its value.
void esql_prepare(EsqlArea* area, const char* sql, int32_t* statement);
// Runs a prepared statement with its marker values (null when it has none). A change begins a
// transaction when none is open. diag[2] = rows changed; 100 when a change touched no row.
void esql_execute(EsqlArea* area, int32_t statement, const EsqlDescriptor* binds);
// Prepares, runs and drops a statement without markers.
void esql_execute_immediate(EsqlArea* area, const char* sql);
// Drops a prepared statement and closes the cursors declared on it.
void esql_drop(EsqlArea* area, int32_t statement);

// Declares a named cursor over a prepared query (a name in use by a closed cursor is reused).
void esql_declare(EsqlArea* area, const char* cursor, int32_t statement);
// Opens a declared cursor with its marker values (null when it has none).
void esql_open(EsqlArea* area, const char* cursor, const EsqlDescriptor* binds);
// Fetches up to rows rows; into (null: count only) holds rows x columns variables, row by row,
// every one ESQL_STRING or ESQL_SHOWN_. diag[2] = rows fetched; code 100 when the end came before rows rows.
// The last row fetched is the cursor's current row.
void esql_fetch(EsqlArea* area, const char* cursor, EsqlDescriptor* into, int32_t rows);
// Fetches up to rows rows and hands each to sink (null: count only) while the database holds its
// values, without copying them: count values a row, of the query's first count columns, each as
// its column (columns, one a column; null: every one ESQL_STRING) asks. The sink may convert
// dates with the area. diag[2] = rows fetched; code 100 when the end came before rows rows;
// after a failure, the rows handed before it stay handed. The last row fetched is the cursor's
// current row.
void esql_fetch_rows(EsqlArea* area, const char* cursor, const EsqlColumn* columns, int32_t count, int32_t rows,
                     EsqlRowSink sink, void* context);
// Reads the bytes of column (from 0) of the current row from offset on into the first variable
// of into, at most its length; diag[2] = bytes read; indicator as for a fetch (the full length
// while more follows the piece); 100 when offset is at or past the end.
void esql_get_piece(EsqlArea* area, const char* cursor, int32_t column, int32_t offset, EsqlDescriptor* into);
// Closes a cursor; its declaration ends with it.
void esql_close(EsqlArea* area, const char* cursor);

void esql_commit(EsqlArea* area);
void esql_rollback(EsqlArea* area);

// A descriptor of count variables, zeroed, or null when memory cannot be had.
EsqlDescriptor* esql_alloc_descriptor(int32_t count);
// Gives each used variable a data buffer of length + 1 bytes and an indicator: 1, or 0 when
// memory cannot be had or a length is negative. Buffers made before are used again (all their
// earlier data and indicators gone); a negative length frees them.
int esql_fill_descriptor(EsqlDescriptor* descriptor);
// Frees the descriptor and the buffers esql_fill_descriptor made (null does nothing).
void esql_free_descriptor(EsqlDescriptor* descriptor);

// The text of the last failure of the area into buffer (size bytes, cut and terminated).
void esql_error_text(const EsqlArea* area, char* buffer, int32_t size);

// Host-value conversions of dates and times. The database stores them as ISO 8601 text
// ("YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DD HH:MM:SS"), so that they sort and compare as text.
// esql_to_stored reads value by the option Date_order (a first number of four digits is a year
// whatever the order) and writes the stored form; esql_from_stored reads a stored value and
// writes it by Date_format, Time_format or Timestamp_format. An empty value gives the empty
// text. diag[2] = the length of the text written. ESQL_BAD_VALUE when the value does not read;
// ESQL_BAD_CALL when out is too small.
void esql_to_stored(EsqlArea* area, int32_t kind, const char* value, char* out, int32_t size);
void esql_from_stored(EsqlArea* area, int32_t kind, const char* value, char* out, int32_t size);

// Every call of the layer, so that a caller can hold one table and a test can give it another.
struct EsqlApi {
    int (*init)(EsqlArea*);
    void (*fini)(EsqlArea*);
    void (*connect)(EsqlArea*, const char*);
    void (*disconnect)(EsqlArea*);
    int32_t (*quoteParameter)(const char*, char*, int32_t);
    void (*setOption)(EsqlArea*, const char*, const EsqlDescriptor*);
    void (*getOption)(EsqlArea*, const char*, char*, int32_t);
    void (*prepare)(EsqlArea*, const char*, int32_t*);
    void (*execute)(EsqlArea*, int32_t, const EsqlDescriptor*);
    void (*executeImmediate)(EsqlArea*, const char*);
    void (*drop)(EsqlArea*, int32_t);
    void (*declare)(EsqlArea*, const char*, int32_t);
    void (*open)(EsqlArea*, const char*, const EsqlDescriptor*);
    void (*fetch)(EsqlArea*, const char*, EsqlDescriptor*, int32_t);
    void (*getPiece)(EsqlArea*, const char*, int32_t, int32_t, EsqlDescriptor*);
    void (*close)(EsqlArea*, const char*);
    void (*commit)(EsqlArea*);
    void (*rollback)(EsqlArea*);
    EsqlDescriptor* (*allocDescriptor)(int32_t);
    int (*fillDescriptor)(EsqlDescriptor*);
    void (*freeDescriptor)(EsqlDescriptor*);
    void (*errorText)(const EsqlArea*, char*, int32_t);
    void (*toStored)(EsqlArea*, int32_t, const char*, char*, int32_t);
    void (*fromStored)(EsqlArea*, int32_t, const char*, char*, int32_t);
    void (*fetchRows)(EsqlArea*, const char*, const EsqlColumn*, int32_t, int32_t, EsqlRowSink, void*);
};
// The layer's own table.
const EsqlApi* esql_api();

}  // extern "C"
