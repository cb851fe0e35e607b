// The database file of an ODBC data source.
#pragma once
#include <string>

#include "common/object_base.h"

// Folder and file of the data source's "Database" key, isFile 1: 1. An empty name: 1 with nothing
// found. No file: 0 with 27202 (the data source) on messages.
int OVSearchOdbcQueryDbFile(const char* dataSource, std::string& folder, std::string& file, int& isFile,
                            COVObjectBase& messages);
