// The SQL engine object of one business component in one session. Every connector library
// derives its own class from it and hands new objects out through its create entry; the data
// source reads the error stack of an object that a failing create hands back.
#pragma once
#include "datamgr/repository/ov_object.h"

class COVSqlObj : public COVObject {
public:
    COVSqlObj() = default;
    ~COVSqlObj() override = default;
};
