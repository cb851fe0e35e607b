# Checks the built sample database in the sqlite3 shell: it opens, holds the tables of the
# repository (with the standard columns) and the seed rows, compares text without regard to case,
# its extension row and intersection rows point at real rows, and its users table holds the
# sample's user with a salted password hash.
# Run by CTest: cmake -DSQLITE3=... -DDATABASE=... -DUSER=... -P check_database.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var SQLITE3 DATABASE USER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
if(NOT EXISTS ${DATABASE})
  message(FATAL_ERROR "${DATABASE} was not built")
endif()

# query(<out> <sql>): the shell's output of one statement, lines joined by ";".
function(query out sql)
  execute_process(COMMAND ${SQLITE3} -batch -bail -readonly ${DATABASE} "${sql}"
                  OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sqlite3 failed (${rc}) on: ${sql}\n${err}")
  endif()
  string(STRIP "${text}" text)
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(expect sql want)
  query(got "${sql}")
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${sql}\n  gave: ${got}\n  want: ${want}")
  endif()
endfunction()

expect("PRAGMA integrity_check" "ok")
expect("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"
       "OV_ACCOUNT;OV_ACCOUNT_EXTRA;OV_ACTIVITY;OV_ACT_CONTACT;OV_CAL_SHARE;OV_CONTACT;OV_CONTACT_ACCOUNT;OV_DB_LOGIN;OV_DB_VERSION;OV_DIVISION;OV_DOCK_REQ;OV_EMPLOYEE;OV_EMPLOYEE_POSITION;OV_EXP_ITEM;OV_EXP_ITEM_CON;OV_EXP_ITEM_EMP;OV_EXP_RPT;OV_FCST_SCENARIO;OV_ID_GENERATOR;OV_LANGUAGE;OV_MSTR_FCST;OV_OPTY;OV_OPTY_PROD;OV_PERIOD;OV_POSITION;OV_POSITION_RPT;OV_PRICE_LIST;OV_PRICE_LIST_ITEM;OV_PRODUCT;OV_PROPOSAL;OV_PROPOSAL_SECT;OV_PROPOSAL_TMPL;OV_PROPOSAL_TMPL_SECT;OV_QUOTE;OV_QUOTE_ITEM;OV_QUOTE_SOLN;OV_SAVED_QUERY;OV_SYSTEM_PREF;OV_TXN_LOG;OV_VIEW_ACCESS;OV_VOL_DISCNT;OV_VOL_DISCNT_ITEM;O_LST_OF_VAL;O_PER_FCST;O_PER_FCST_DTL")
foreach(pair "OV_ACCOUNT=3" "OV_ACCOUNT_EXTRA=1" "OV_CONTACT=4" "OV_CONTACT_ACCOUNT=4" "O_LST_OF_VAL=62"
             "OV_DIVISION=3" "OV_POSITION=3" "OV_POSITION_RPT=6" "OV_EMPLOYEE=4" "OV_EMPLOYEE_POSITION=2" "OV_ID_GENERATOR=1" "OV_LANGUAGE=3"
             "OV_SYSTEM_PREF=8" "OV_TXN_LOG=0" "OV_DB_VERSION=1" "OV_VIEW_ACCESS=11"
             "OV_ACTIVITY=18" "OV_ACT_CONTACT=1" "OV_CAL_SHARE=2"
             "OV_EXP_RPT=5" "OV_EXP_ITEM=7" "OV_EXP_ITEM_EMP=2" "OV_EXP_ITEM_CON=3")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 table)
  list(GET pair 1 count)
  expect("SELECT count(*) FROM ${table}" "${count}")
endforeach()
# Every table has the standard columns; the extension table its parent's row id.
foreach(table OV_ACCOUNT OV_ACCOUNT_EXTRA OV_CONTACT OV_CONTACT_ACCOUNT O_LST_OF_VAL OV_DIVISION OV_POSITION OV_POSITION_RPT
              OV_EMPLOYEE OV_EMPLOYEE_POSITION OV_ID_GENERATOR OV_LANGUAGE OV_SYSTEM_PREF OV_TXN_LOG OV_DB_VERSION
              OV_VIEW_ACCESS OV_ACTIVITY OV_ACT_CONTACT OV_PRODUCT OV_PRICE_LIST OV_PRICE_LIST_ITEM OV_VOL_DISCNT
              OV_VOL_DISCNT_ITEM OV_QUOTE OV_QUOTE_SOLN OV_QUOTE_ITEM OV_EXP_RPT OV_EXP_ITEM OV_EXP_ITEM_EMP
              OV_EXP_ITEM_CON OV_CAL_SHARE OV_OPTY OV_OPTY_PROD OV_PERIOD OV_MSTR_FCST OV_FCST_SCENARIO O_PER_FCST
              O_PER_FCST_DTL)
  expect("SELECT count(*) FROM pragma_table_info('${table}') WHERE name IN ('ROW_ID', 'CREATED', 'CREATED_BY', 'LAST_UPD', 'LAST_UPD_BY', 'MODIFICATION_NUM', 'CONFLICT_ID')" "7")
endforeach()
expect("SELECT count(*) FROM pragma_table_info('OV_ACCOUNT_EXTRA') WHERE name = 'PAR_ROW_ID'" "1")
# Text compares without regard to case; CREATED holds ISO 8601 text.
expect("SELECT ROW_ID FROM OV_ACCOUNT WHERE NAME = 'harbour SUPPLIES'" "0-ACC1")
expect("SELECT count(*) FROM OV_ACCOUNT WHERE CREATED GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'" "3")
# The extension row joins on PAR_ROW_ID; the link and the multi-value link's rows reach real rows.
expect("SELECT A.NAME || '|' || X.REGION FROM OV_ACCOUNT A JOIN OV_ACCOUNT_EXTRA X ON X.PAR_ROW_ID = A.ROW_ID"
       "Harbour Supplies|South")
expect("SELECT C.LAST_NAME FROM OV_CONTACT C JOIN OV_ACCOUNT A ON C.ACCOUNT_ID = A.ROW_ID WHERE A.ROW_ID = '0-ACC1' ORDER BY 1"
       "Moreira;Teixeira")
expect("SELECT A.NAME FROM OV_CONTACT_ACCOUNT I JOIN OV_ACCOUNT A ON A.ROW_ID = I.ACCOUNT_ID WHERE I.CONTACT_ID = '0-CON3' ORDER BY 1"
       "Blue Fern Studio;Kettleby Mills")
expect("SELECT count(*) FROM OV_CONTACT_ACCOUNT I LEFT JOIN OV_CONTACT C ON C.ROW_ID = I.CONTACT_ID LEFT JOIN OV_ACCOUNT A ON A.ROW_ID = I.ACCOUNT_ID WHERE C.ROW_ID IS NULL OR A.ROW_ID IS NULL" "0")
expect("SELECT count(*) FROM O_LST_OF_VAL WHERE TYPE = 'ACCOUNT_TYPE' AND ACTIVE_FLG = 'Y'" "2")
expect("SELECT NAME || '|' || VAL FROM O_LST_OF_VAL WHERE TYPE = 'TODO_TYPE' ORDER BY ORDER_BY" "Email|Mail Sent;Fax|Fax Sent")
# The sample's user is an employee whose every position reaches its division and organization.
expect("SELECT P.NAME || '|' || D.NAME || '|' || O.NAME FROM OV_EMPLOYEE E JOIN OV_EMPLOYEE_POSITION I ON I.EMPLOYEE_ID = E.ROW_ID JOIN OV_POSITION P ON P.ROW_ID = I.POSITION_ID JOIN OV_DIVISION D ON D.ROW_ID = P.DIVISION_ID JOIN OV_DIVISION O ON O.ROW_ID = P.ORG_ID WHERE E.LOGIN_NAME = '${USER}' ORDER BY 1"
       "Lisbon Sales Lead|Iberia Sales|Orvane Trading;Northern Accounts Manager|Northern Sales|Orvane Trading")
expect("PRAGMA foreign_key_check" "")
# The activities are the sample user's; those that do not repeat are dated from the day before the
# database was built to the day after next.
expect("SELECT count(*) || '|' || (julianday(max(START_DT)) - julianday(min(START_DT))) FROM OV_ACTIVITY WHERE OWNER_ID = '0-EMP1' AND REPEAT_FLG IS NOT 'Y'"
       "9|3.0")
# Four series of the user's, and two override records, each of a series of the user's.
expect("SELECT count(*) FROM OV_ACTIVITY WHERE OWNER_ID = '0-EMP1' AND REPEAT_FLG = 'Y' AND OVERRIDE_TYPE IS NULL" "4")
expect("SELECT O.OVERRIDE_TYPE || '|' || S.ROW_ID FROM OV_ACTIVITY O JOIN OV_ACTIVITY S ON S.ROW_ID = O.SERIES_ID AND S.OWNER_ID = O.OWNER_ID AND S.REPEAT_FLG = 'Y' ORDER BY 1"
       "DELETE|0-CAS2;UPDATE|0-CAS2")
# Two colleagues share their calendars with the sample user, one to change and one to see; each has
# an appointment of their own.
expect("SELECT E.LOGIN_NAME || '|' || S.UPDATE_FLG || '|' || (SELECT count(*) FROM OV_ACTIVITY A WHERE A.OWNER_ID = E.ROW_ID) FROM OV_CAL_SHARE S JOIN OV_EMPLOYEE E ON E.ROW_ID = S.OWNER_EMP_ID WHERE S.GRANTEE_EMP_ID = '0-EMP1' ORDER BY 1"
       "IOKAFOR|N|1;TBRANDT|Y|1")
expect("SELECT NAME || '|' || VAL FROM O_LST_OF_VAL WHERE TYPE = 'EVENT_STATUS' ORDER BY ORDER_BY"
       "Not Started|Not Started;In Progress|In Progress;Done|Done")
# The expense reports: the sample user's in progress, submitted and paid, two submitted of another
# login; the status list has a code per status but one for both rejections.
expect("SELECT OWNER_LOGIN || '|' || group_concat(STATUS, ',') FROM (SELECT * FROM OV_EXP_RPT ORDER BY ROW_ID) GROUP BY OWNER_LOGIN ORDER BY 1"
       "KVALENTE|Submitted,Submitted;ORVDEMO|In Progress,Submitted,Paid")
expect("SELECT group_concat(NAME, ',') FROM (SELECT NAME FROM O_LST_OF_VAL WHERE TYPE = 'EXP_STATUS' AND NAME = VAL ORDER BY ORDER_BY)"
       "In Progress,Submitted,Cancelled,Approved,Accepted,Rejected,Part Paid,Paid")
# The indexes of the table definitions are there.
expect("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name"
       "OV_ACCOUNT_BY_NAME;OV_ACTIVITY_BY_OWNER;OV_ACTIVITY_BY_SERIES;OV_ACT_CONTACT_BY_PAIR;OV_CAL_SHARE_BY_GRANTEE;OV_CONTACT_ACCOUNT_BY_PAIR;OV_CONTACT_BY_ACCOUNT;OV_CONTACT_BY_NAME;OV_EMPLOYEE_BY_LOGIN;OV_EMPLOYEE_POSITION_BY_PAIR;OV_EXP_ITEM_BY_PARENT;OV_EXP_ITEM_BY_REPORT;OV_EXP_ITEM_CON_BY_ITEM;OV_EXP_ITEM_EMP_BY_ITEM;OV_EXP_RPT_BY_OWNER;OV_LANGUAGE_BY_CODE;OV_OPTY_PROD_BY_LINE;OV_PERIOD_BY_START;OV_POSITION_RPT_BY_PAIR;OV_PRICE_LIST_ITEM_BY_PRODUCT;OV_PRODUCT_BY_NAME;OV_PROPOSAL_BY_ACCOUNT;OV_PROPOSAL_SECT_BY_OWNER;OV_PROPOSAL_TMPL_SECT_BY_OWNER;OV_QUOTE_BY_NUMBER;OV_QUOTE_ITEM_BY_LINE;OV_SAVED_QUERY_BY_NAME;OV_SYSTEM_PREF_BY_NAME;OV_TXN_LOG_BY_PARENT;OV_VOL_DISCNT_ITEM_BY_MIN;O_LST_OF_VAL_BY_CODE;O_PER_FCST_BY_NAME")
# One user, whose password is stored only as an Argon2id hash.
expect("SELECT LOGIN_NAME || '|' || (PASSWORD_HASH LIKE '$argon2id$%') FROM OV_DB_LOGIN" "${USER}|1")
# The quotes: a quote on the price list, its items on real products, the service item on an item
# of the same quote, every priced product's discount with tiers; the prices wait for pricing.
foreach(pair "OV_PRODUCT=3" "OV_PRICE_LIST=1" "OV_PRICE_LIST_ITEM=3" "OV_VOL_DISCNT=2" "OV_VOL_DISCNT_ITEM=6" "OV_QUOTE=2"
             "OV_QUOTE_ITEM=7" "OV_QUOTE_SOLN=1" "OV_OPTY=1" "OV_OPTY_PROD=4")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 table)
  list(GET pair 1 count)
  expect("SELECT count(*) FROM ${table}" "${count}")
endforeach()
expect("SELECT count(*) FROM OV_QUOTE_ITEM I LEFT JOIN OV_PRODUCT P ON P.ROW_ID = I.PRODUCT_ID LEFT JOIN OV_QUOTE Q ON Q.ROW_ID = I.QUOTE_ID WHERE P.ROW_ID IS NULL OR Q.ROW_ID IS NULL" "0")
expect("SELECT S.LINE_NUM || '|' || C.LINE_NUM FROM OV_QUOTE_ITEM S JOIN OV_QUOTE_ITEM C ON C.ROW_ID = S.COVERED_ITEM_ID AND C.QUOTE_ID = S.QUOTE_ID" "3|1")
expect("SELECT count(*) FROM OV_PRICE_LIST_ITEM L LEFT JOIN OV_VOL_DISCNT_ITEM T ON T.VOL_DISCNT_ID = L.VOL_DISCNT_ID WHERE L.VOL_DISCNT_ID IS NOT NULL AND T.ROW_ID IS NULL" "0")
expect("SELECT count(*) FROM OV_QUOTE_ITEM WHERE BASE_PRICE IS NOT NULL" "0")
# The forecasts: three years of periods (each year, four quarters, twelve months), two master
# forecasts on month periods, three forecasts under each on the sample user's position, one of
# the second's submitted, and the user's access to both forecast views.
foreach(pair "OV_PERIOD=51" "OV_MSTR_FCST=2" "O_PER_FCST=6" "O_PER_FCST_DTL=0" "OV_FCST_SCENARIO=1")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 table)
  list(GET pair 1 count)
  expect("SELECT count(*) FROM ${table}" "${count}")
endforeach()
expect("SELECT PERIOD_TYPE || '|' || count(*) FROM OV_PERIOD GROUP BY PERIOD_TYPE ORDER BY 1" "Month|36;Quarter|12;Year|3")
expect("SELECT count(*) FROM OV_MSTR_FCST M LEFT JOIN OV_PERIOD S ON S.ROW_ID = M.START_PER_ID LEFT JOIN OV_PERIOD E ON E.ROW_ID = M.END_PER_ID WHERE S.PERIOD_TYPE IS NOT 'Month' OR E.PERIOD_TYPE IS NOT 'Month'" "0")
expect("SELECT F.NAME || '|' || count(*) || '|' || sum(F.SUBMIT_FLG = 'Y') FROM O_PER_FCST F JOIN OV_MSTR_FCST M ON M.NAME = F.NAME JOIN OV_POSITION P ON P.ROW_ID = F.POSITION_ID GROUP BY F.NAME ORDER BY 1"
       "Spring Outlook 2025|3|0;Summer Outlook 2025|3|1")
expect("SELECT group_concat(VIEW_NAME, ',') FROM (SELECT VIEW_NAME FROM OV_VIEW_ACCESS WHERE VIEW_NAME IN ('Master Forecast View', 'Period Administration View') ORDER BY 1)"
       "Master Forecast View,Period Administration View")
# The opportunity: two products, a service covering the first and a note; its quote's configured
# solution holds three of the quote's items.
expect("SELECT group_concat(LINE_NUM || ':' || IFNULL(COVERED_OPTY_PROD_ID, '') || ':' || NOTE_FLG, ';') FROM OV_OPTY_PROD WHERE OPTY_ID = '0-OPT1'"
       "1::N;2::N;3:0-OPP1:N;4::Y")
expect("SELECT S.MODEL_FILE || '|' || count(I.ROW_ID) FROM OV_QUOTE_SOLN S JOIN OV_QUOTE_ITEM I ON I.SOLN_ID = S.ROW_ID AND I.QUOTE_ID = S.QUOTE_ID"
       "desk-bundle.ovm|3")
# The proposals: the default template's five sections, three under its file section in the
# sequences 3, 1, 2 and one under the table; every section type a code of its list; the offer on
# the template for a real account.
foreach(pair "OV_PROPOSAL=1" "OV_PROPOSAL_TMPL=1" "OV_PROPOSAL_TMPL_SECT=5" "OV_PROPOSAL_SECT=0" "OV_DOCK_REQ=0")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 table)
  list(GET pair 1 count)
  expect("SELECT count(*) FROM ${table}" "${count}")
endforeach()
foreach(table OV_PROPOSAL OV_PROPOSAL_TMPL OV_PROPOSAL_SECT OV_PROPOSAL_TMPL_SECT OV_DOCK_REQ)
  expect("SELECT count(*) FROM pragma_table_info('${table}') WHERE name IN ('ROW_ID', 'CREATED', 'CREATED_BY', 'LAST_UPD', 'LAST_UPD_BY', 'MODIFICATION_NUM', 'CONFLICT_ID')" "7")
endforeach()
expect("SELECT group_concat(S.SEQ_NUM, ',') FROM (SELECT * FROM OV_PROPOSAL_TMPL_SECT ORDER BY ROW_ID) S JOIN OV_PROPOSAL_TMPL_SECT P ON P.ROW_ID = S.PAR_SECT_ID AND P.PAR_SECT_ID IS NULL"
       "3,1,2")
expect("SELECT count(*) FROM OV_PROPOSAL_TMPL_SECT S LEFT JOIN O_LST_OF_VAL L ON L.TYPE = 'PROPOSAL_SECTION_GEN_METHOD' AND L.VAL = S.SECT_TYPE WHERE L.ROW_ID IS NULL" "0")
expect("SELECT P.NAME || '|' || A.NAME || '|' || T.NAME || '|' || T.DFLT_TMPL_FLG FROM OV_PROPOSAL P JOIN OV_ACCOUNT A ON A.ROW_ID = P.ACCOUNT_ID JOIN OV_PROPOSAL_TMPL T ON T.ROW_ID = P.TMPL_ID"
       "Harbour Supplies Offer|Harbour Supplies|Standard Offer|Y")
