-- Seed rows of the sample database, loaded after the schema that repoc writes from the
-- repository's tables. CREATED and LAST_UPD take the time of loading; dates are ISO 8601 text.
BEGIN TRANSACTION;

-- Lists of values: account types, contact titles and the activity types of sent mail and faxes.
INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG, ORDER_BY) VALUES
  ('0-LOV1', 'ACCOUNT_TYPE', 'Customer', 'Customer', 'ENU', 'Y', 1),
  ('0-LOV2', 'ACCOUNT_TYPE', 'Partner', 'Partner', 'ENU', 'Y', 2),
  ('0-LOV3', 'ACCOUNT_TYPE', 'Competitor', 'Competitor', 'ENU', 'N', 3),
  ('0-LOV4', 'CONTACT_TITLE', 'Mr.', 'Mr.', 'ENU', 'Y', 1),
  ('0-LOV5', 'CONTACT_TITLE', 'Ms.', 'Ms.', 'ENU', 'Y', 2),
  ('0-LOV6', 'CONTACT_TITLE', 'Dr.', 'Dr.', 'ENU', 'Y', 3),
  ('0-LOV7', 'TODO_TYPE', 'Email', 'Mail Sent', 'ENU', 'Y', 1),
  ('0-LOV8', 'TODO_TYPE', 'Fax', 'Fax Sent', 'ENU', 'Y', 2);

INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION, MAIN_PHONE, ACCOUNT_TYPE, MAIN_CONTACT_ID) VALUES
  ('0-ACC1', 'Harbour Supplies', 'Lisbon', '+351 21 000 0101', 'Customer', '0-CON1'),
  ('0-ACC2', 'Kettleby Mills', 'Leeds', '+44 113 000 0202', 'Partner', '0-CON3'),
  ('0-ACC3', 'Blue Fern Studio', 'Utrecht', '+31 30 000 0303', 'Customer', NULL);

-- The extension row of one account.
INSERT INTO OV_ACCOUNT_EXTRA (ROW_ID, PAR_ROW_ID, REGION, EMPLOYEES) VALUES
  ('0-ACX1', '0-ACC1', 'South', 120);

-- Contacts, each with its own account (the link Account/Contact).
INSERT INTO OV_CONTACT (ROW_ID, FIRST_NAME, LAST_NAME, EMAIL, WORK_PHONE, TITLE, BIRTH_DATE,
                        ACCOUNT_ID, MAIN_ACCOUNT_ID) VALUES
  ('0-CON1', 'Ana', 'Moreira', 'ana.moreira@example.com', '+351 21 000 0111', 'Ms.', '1984-03-12', '0-ACC1', '0-ACC1'),
  ('0-CON2', 'Rui', 'Teixeira', 'rui.teixeira@example.com', '+351 21 000 0112', 'Mr.', NULL, '0-ACC1', '0-ACC1'),
  ('0-CON3', 'Helen', 'Ashworth', 'helen.ashworth@example.com', '+44 113 000 0212', 'Dr.', '1979-11-02', '0-ACC2', '0-ACC2'),
  ('0-CON4', 'Joost', 'de Vries', 'joost.devries@example.com', NULL, 'Mr.', NULL, '0-ACC3', '0-ACC3');

-- The rows of the multi-value link Account of Contact: the accounts a contact works with.
INSERT INTO OV_CONTACT_ACCOUNT (ROW_ID, CONTACT_ID, ACCOUNT_ID) VALUES
  ('0-CXA1', '0-CON1', '0-ACC1'),
  ('0-CXA2', '0-CON1', '0-ACC2'),
  ('0-CXA3', '0-CON3', '0-ACC2'),
  ('0-CXA4', '0-CON3', '0-ACC3');

-- The sample user's employee record: two positions in two divisions of one organization, the
-- second one current, the first one primary.
INSERT INTO OV_DIVISION (ROW_ID, NAME, ORG_FLG) VALUES
  ('0-ORG1', 'Orvane Trading', 'Y'),
  ('0-DIV1', 'Iberia Sales', 'N'),
  ('0-DIV2', 'Northern Sales', 'N');

-- The Lisbon lead reports to the northern manager, who reports to the sales director.
INSERT INTO OV_POSITION (ROW_ID, NAME, CURRENCY_CODE, DIVISION_ID, ORG_ID, PAR_POSTN_ID) VALUES
  ('0-POS1', 'Lisbon Sales Lead', 'EUR', '0-DIV1', '0-ORG1', '0-POS2'),
  ('0-POS2', 'Northern Accounts Manager', 'GBP', '0-DIV2', '0-ORG1', '0-POS3'),
  ('0-POS3', 'Sales Director', 'GBP', '0-ORG1', '0-ORG1', NULL);

INSERT INTO OV_POSITION_RPT (ROW_ID, POSITION_ID, MANAGER_POSTN_ID, RELATION_TYPE) VALUES
  ('0-PRR1', '0-POS1', '0-POS1', 'Self'),
  ('0-PRR2', '0-POS2', '0-POS2', 'Self'),
  ('0-PRR3', '0-POS3', '0-POS3', 'Self'),
  ('0-PRR4', '0-POS1', '0-POS2', 'Direct'),
  ('0-PRR5', '0-POS2', '0-POS3', 'Direct'),
  ('0-PRR6', '0-POS1', '0-POS3', 'Indirect');

INSERT INTO OV_EMPLOYEE (ROW_ID, LOGIN_NAME, FIRST_NAME, LAST_NAME, JOB_TITLE, CONFIG_ID, CURR_POSTN_ID,
                         PRIMARY_POSTN_ID) VALUES
  ('0-EMP1', 'ORVDEMO', 'Mara', 'Lindqvist', 'Sales Manager', '0-CFG1', '0-POS2', '0-POS1');

INSERT INTO OV_EMPLOYEE_POSITION (ROW_ID, EMPLOYEE_ID, POSITION_ID) VALUES
  ('0-EXP1', '0-EMP1', '0-POS1'),
  ('0-EXP2', '0-EMP1', '0-POS2');

-- The counters of new row ids.
INSERT INTO OV_ID_GENERATOR (ROW_ID, CORP_PREFIX, NEXT_PREFIX, NEXT_SUFFIX, NEXT_FILE_SUFFIX) VALUES
  ('0-IDG1', '1', '1', '10', '1');

-- The languages of the texts.
INSERT INTO OV_LANGUAGE (ROW_ID, CODE, NAME) VALUES
  ('0-LNG1', 'ENU', 'English'),
  ('0-LNG2', 'NLD', 'Dutch'),
  ('0-LNG3', 'PTG', 'Portuguese');

-- System preferences.
INSERT INTO OV_SYSTEM_PREF (ROW_ID, NAME, VAL) VALUES
  ('0-PRF1', 'Mobile:Log Transactions', 'FALSE'),
  ('0-PRF2', 'Security:PasswordLength', '12'),
  ('0-PRF3', 'Local DB Hint Value', '7');

-- What the technical support box shows: the support lines and the support web page.
INSERT INTO OV_SYSTEM_PREF (ROW_ID, NAME, VAL) VALUES
  ('0-PRF4', 'Support Line Main', '+44 113 000 0900'),
  ('0-PRF5', 'Support Line Europe', '+31 30 000 0901'),
  ('0-PRF6', 'Support Line Americas', '+1 617 000 0902'),
  ('0-PRF7', 'Support Line Asia', 'None'),
  ('0-PRF8', 'Support Web Page', 'https://support.orvane.example/sales');

-- The database's version, and the views the sample's user may open.
INSERT INTO OV_DB_VERSION (ROW_ID, MAJOR_VER, MINOR_VER, MAINT_VER, CUSTOM_VER, DOCK_CUSTOM_VER, VOD_CUSTOM_VER) VALUES
  ('0-DBV1', '1', '0', '0', '0', '', '');

INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG, QUORIX_ID) VALUES
  ('0-VWA1', '0-EMP1', 'Account List View', 'Y', NULL),
  ('0-VWA2', '0-EMP1', 'Contact List View', 'Y', NULL),
  ('0-VWA3', '0-EMP1', 'Account Detail View', 'Y', NULL);

COMMIT;

-- Activities: the status and repeat-frequency lists, and six activities of the sample's user,
-- dated from the day the database is built (yesterday, today, tomorrow and the day after).
BEGIN TRANSACTION;

INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG, ORDER_BY) VALUES
  ('0-CLV1', 'EVENT_STATUS', 'Not Started', 'Not Started', 'ENU', 'Y', 1),
  ('0-CLV2', 'EVENT_STATUS', 'In Progress', 'In Progress', 'ENU', 'Y', 2),
  ('0-CLV3', 'EVENT_STATUS', 'Done', 'Done', 'ENU', 'Y', 3),
  ('0-CLV4', 'REPEAT_FREQUENCY', 'Daily', 'Daily', 'ENU', 'Y', 1),
  ('0-CLV5', 'REPEAT_FREQUENCY', 'Weekly', 'Weekly', 'ENU', 'Y', 2),
  ('0-CLV6', 'REPEAT_FREQUENCY', 'Monthly', 'Monthly', 'ENU', 'Y', 3),
  ('0-CLV7', 'REPEAT_FREQUENCY', 'Quarterly', 'Every 3 Months', 'ENU', 'Y', 4),
  ('0-CLV8', 'REPEAT_FREQUENCY', 'Yearly', 'Yearly', 'ENU', 'Y', 5);

INSERT INTO OV_ACTIVITY (ROW_ID, DESCRIPTION, START_DT, START_TM, DURATION, ALARM_FLG, OWNER_ID, CONTACT_ID,
                         REPEAT_FLG, STATUS) VALUES
  ('0-ACT1', 'Call Kettleby Mills about the spring order', date('now', 'localtime'), '14:00:00', 30, 'N',
   '0-EMP1', NULL, 'N', 'Not Started'),
  ('0-ACT2', 'Visit Blue Fern Studio', date('now', 'localtime', '+1 day'), '10:00:00', 90, 'N', '0-EMP1', NULL,
   'N', 'Not Started'),
  ('0-ACT3', 'Prepare the Lisbon price list', date('now', 'localtime', '-1 day'), '09:30:00', 60, 'N', '0-EMP1',
   NULL, 'N', 'In Progress'),
  ('0-ACT4', 'Send the catalogue to new customers', date('now', 'localtime'), NULL, NULL, 'N', '0-EMP1', NULL,
   'N', 'Not Started'),
  ('0-ACT5', 'Sales team meeting', date('now', 'localtime', '+1 day'), '16:00:00', 45, 'Y', '0-EMP1', NULL, 'N',
   'Not Started'),
  ('0-ACT6', 'Lunch with Ana Moreira', date('now', 'localtime', '+2 days'), '12:30:00', 60, 'N', '0-EMP1', '0-CON1',
   'N', 'Not Started');

INSERT INTO OV_ACT_CONTACT (ROW_ID, ACTIVITY_ID, CONTACT_ID) VALUES
  ('0-CAC1', '0-ACT6', '0-CON1');

INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG, QUORIX_ID) VALUES
  ('0-CVW1', '0-EMP1', 'Activity List View', 'Y', NULL);

COMMIT;

-- Quotes: three products (two sold, one a service), the price list "Standard EUR" with a tiered
-- and a per-tier volume discount, and a quote with four items, one a service of another. Their
-- prices are empty until the items are priced ("Update All Prices").
BEGIN TRANSACTION;

INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG, ORDER_BY) VALUES
  ('0-QLV1', 'SRVC_PRICING_METHOD', 'NET_PRICE', 'Net Price', 'ENU', 'Y', 1),
  ('0-QLV2', 'SRVC_PRICING_METHOD', 'LIST_PRICE', 'List Price', 'ENU', 'Y', 2),
  ('0-QLV3', 'VOL_DISCNT_METHOD', 'TIERED', 'Tiered', 'ENU', 'Y', 1),
  ('0-QLV4', 'VOL_DISCNT_METHOD', 'PER_TIER', 'Per Tier', 'ENU', 'Y', 2);

INSERT INTO OV_PRODUCT (ROW_ID, NAME, PROD_TYPE, SALES_PROD_FLG, SALES_SRVC_FLG, ORDERABLE_FLG) VALUES
  ('0-QPR1', 'Lumen Desk Lamp', 'Lighting', 'Y', 'N', 'Y'),
  ('0-QPR2', 'Fjord Task Chair', 'Seating', 'Y', 'N', 'Y'),
  ('0-QPR3', 'Care Plan', 'Service', 'Y', 'Y', 'Y');

INSERT INTO OV_PRICE_LIST (ROW_ID, NAME, CURCY_CD, START_DT, END_DT) VALUES
  ('0-QPL1', 'Standard EUR', 'EUR', '2025-01-01', NULL);

-- Each unit of the lamp takes its own tier's percentage; the chair's whole line takes the
-- percentage of the tier its quantity falls in.
INSERT INTO OV_VOL_DISCNT (ROW_ID, NAME, METHOD) VALUES
  ('0-QVD1', 'Lamp Volume', 'Tiered'),
  ('0-QVD2', 'Chair Steps', 'Per Tier');

INSERT INTO OV_VOL_DISCNT_ITEM (ROW_ID, VOL_DISCNT_ID, MIN_QTY, MAX_QTY, DISCNT_PCT) VALUES
  ('0-QVT1', '0-QVD1', 1, 10, 0),
  ('0-QVT2', '0-QVD1', 11, 20, 10),
  ('0-QVT3', '0-QVD1', 21, NULL, 20),
  ('0-QVT4', '0-QVD2', 1, 10, 0),
  ('0-QVT5', '0-QVD2', 11, 20, 10),
  ('0-QVT6', '0-QVD2', 21, NULL, 20);

-- The care plan costs a tenth of the covered item's own price plus 5.
INSERT INTO OV_PRICE_LIST_ITEM (ROW_ID, PRICE_LIST_ID, PRODUCT_ID, LIST_PRICE, SRVC_PCT, PRICING_METHOD, VOL_DISCNT_ID) VALUES
  ('0-QPI1', '0-QPL1', '0-QPR1', 100, NULL, NULL, '0-QVD1'),
  ('0-QPI2', '0-QPL1', '0-QPR2', 100, NULL, NULL, '0-QVD2'),
  ('0-QPI3', '0-QPL1', '0-QPR3', 5, 10, 'Net Price', NULL);

INSERT INTO OV_QUOTE (ROW_ID, NAME, QUOTE_NUM, REV_NUM, PRICE_LIST_ID, CURCY_CD, START_DT, END_DT, STATUS) VALUES
  ('0-QTE1', 'Harbour Supplies Office Refit', 'Q-1001', 1, '0-QPL1', 'EUR', '2025-02-03', '2025-03-31', 'In Progress');

-- The care plan covers the 25 lamps, picked when the lamps cost their list price.
INSERT INTO OV_QUOTE_ITEM (ROW_ID, QUOTE_ID, LINE_NUM, PRODUCT_ID, QTY, QTY_REQ, SRVC_FLG, COVERED_ITEM_ID,
                           COVERED_PROD_ID, COVERED_PROD, COVERED_LINE_NUM, COVERED_BASE_PRICE, COVERED_ITEM_PRICE,
                           WRITE_IN_FLG, NOTE_FLG) VALUES
  ('0-QTI1', '0-QTE1', 1, '0-QPR1', 25, 25, 'N', NULL, NULL, NULL, NULL, NULL, NULL, 'N', 'N'),
  ('0-QTI2', '0-QTE1', 2, '0-QPR2', 15, 15, 'N', NULL, NULL, NULL, NULL, NULL, NULL, 'N', 'N'),
  ('0-QTI3', '0-QTE1', 3, '0-QPR3', 1, 1, 'Y', '0-QTI1', '0-QPR1', 'Lumen Desk Lamp', 1, 100, 100, 'N', 'N'),
  ('0-QTI4', '0-QTE1', 4, '0-QPR1', 4, 4, 'N', NULL, NULL, NULL, NULL, NULL, NULL, 'N', 'N');

INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG, QUORIX_ID) VALUES
  ('0-QVA1', '0-EMP1', 'Quote Detail View', 'Y', NULL);

-- The quote belongs to the user's current position.
UPDATE OV_QUOTE SET POSTN_ID = '0-POS2' WHERE ROW_ID = '0-QTE1';

-- An opportunity with the lamp, the chair, a care plan covering the lamp and a note, and a quote
-- made from it with a configured desk bundle of two items.
INSERT INTO OV_OPTY (ROW_ID, NAME, CURCY_CD, POSTN_ID) VALUES
  ('0-OPT1', 'Harbour Supplies Second Floor', 'EUR', '0-POS2');

INSERT INTO OV_OPTY_PROD (ROW_ID, OPTY_ID, LINE_NUM, PRODUCT_ID, QTY, PRICE, CURCY_CD, WRITE_IN_PROD, COMMENTS,
                          EXP_DLVRY_DT, QUOTE_NUM, COVERED_OPTY_PROD_ID, COVERED_PROD_ID, SRVC_FLG, NOTE_FLG) VALUES
  ('0-OPP1', '0-OPT1', 1, '0-QPR1', 12, NULL, 'EUR', NULL, NULL, '2025-04-01', NULL, NULL, NULL, 'N', 'N'),
  ('0-OPP2', '0-OPT1', 2, '0-QPR2', 6, NULL, 'EUR', NULL, NULL, '2025-04-01', NULL, NULL, NULL, 'N', 'N'),
  ('0-OPP3', '0-OPT1', 3, '0-QPR3', 1, NULL, 'EUR', NULL, NULL, NULL, NULL, '0-OPP1', '0-QPR1', 'Y', 'N'),
  ('0-OPP4', '0-OPT1', 4, NULL, NULL, NULL, 'EUR', NULL, 'Deliver after the refit', NULL, NULL, NULL, NULL, 'N', 'Y');

INSERT INTO OV_QUOTE (ROW_ID, NAME, QUOTE_NUM, REV_NUM, PRICE_LIST_ID, CURCY_CD, START_DT, END_DT, STATUS,
                      OPTY_ID, POSTN_ID) VALUES
  ('0-QTE2', 'Harbour Supplies Second Floor', 'Q-1002', 1, '0-QPL1', 'EUR', '2025-03-01', '2025-05-31',
   'In Progress', '0-OPT1', '0-POS2');

INSERT INTO OV_QUOTE_SOLN (ROW_ID, QUOTE_ID, NAME, MODEL_FILE, MODEL_PROD) VALUES
  ('0-QSL1', '0-QTE2', 'Desk Bundle', 'desk-bundle.ovm', 'Fjord Task Chair');

INSERT INTO OV_QUOTE_ITEM (ROW_ID, QUOTE_ID, LINE_NUM, PRODUCT_ID, QTY, QTY_REQ, SRVC_FLG, WRITE_IN_FLG, NOTE_FLG,
                           CFG_INFO, SOLUTION, SOLN_ID) VALUES
  ('0-QTI5', '0-QTE2', 1, '0-QPR2', 2, 2, 'N', 'N', 'N', 'base', 'Desk Bundle', '0-QSL1'),
  ('0-QTI6', '0-QTE2', 2, '0-QPR1', 2, 2, 'N', 'N', 'N', 'arm', 'Desk Bundle', '0-QSL1'),
  ('0-QTI7', '0-QTE2', 3, '0-QPR3', 1, 1, 'N', 'N', 'N', 'care', 'Desk Bundle', '0-QSL1');

COMMIT;

-- Expenses: the report status list and its neighbours, the sample user's reports (one in
-- progress, one submitted, one paid) and two submitted reports of the finance controller, who
-- approved and accepted the paid one; the user's access to "Expense List View". Dated from the
-- day the database is built.
BEGIN TRANSACTION;

INSERT INTO OV_EMPLOYEE (ROW_ID, LOGIN_NAME, FIRST_NAME, LAST_NAME, JOB_TITLE) VALUES
  ('0-XEM1', 'KVALENTE', 'Kasia', 'Valente', 'Finance Controller');

-- The two rejections of a report (by the approver, and of an approval revoked) share the code
-- Rejected, so the status list has eight codes for its nine statuses.
INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG, ORDER_BY) VALUES
  ('0-XLV01', 'EXP_STATUS', 'In Progress', 'In Progress', 'ENU', 'Y', 1),
  ('0-XLV02', 'EXP_STATUS', 'Submitted', 'Submitted', 'ENU', 'Y', 2),
  ('0-XLV03', 'EXP_STATUS', 'Cancelled', 'Cancelled', 'ENU', 'Y', 3),
  ('0-XLV04', 'EXP_STATUS', 'Approved', 'Approved', 'ENU', 'Y', 4),
  ('0-XLV05', 'EXP_STATUS', 'Accepted', 'Accepted', 'ENU', 'Y', 5),
  ('0-XLV06', 'EXP_STATUS', 'Rejected', 'Rejected', 'ENU', 'Y', 6),
  ('0-XLV07', 'EXP_STATUS', 'Part Paid', 'Part Paid', 'ENU', 'Y', 7),
  ('0-XLV08', 'EXP_STATUS', 'Paid', 'Paid', 'ENU', 'Y', 8),
  -- The expense type of generated items, and the four parts of the search for the user's own
  -- expense-related activities not yet on a report (the date it ends with is appended).
  ('0-XLV09', 'EXPRPT_AUTOGEN', 'EXPRPT_AUTOGEN_EXPTYPE', 'Meals', 'ENU', 'Y', 1),
  ('0-XLV10', 'EXPRPT_AUTOGEN', 'EXPRPT_AUTOGEN_ACT_SRCHSPEC1', '[Expense Related Flag] = ''Y''', 'ENU', 'Y', 2),
  ('0-XLV11', 'EXPRPT_AUTOGEN', 'EXPRPT_AUTOGEN_ACT_SRCHSPEC2', 'AND [Owner Id] = LoginId ()', 'ENU', 'Y', 3),
  ('0-XLV12', 'EXPRPT_AUTOGEN', 'EXPRPT_AUTOGEN_ACT_SRCHSPEC3', 'AND [Expense Report Id] IS NULL', 'ENU', 'Y', 4),
  ('0-XLV13', 'EXPRPT_AUTOGEN', 'EXPRPT_AUTOGEN_ACT_SRCHSPEC4', 'AND [Started] <', 'ENU', 'Y', 5),
  ('0-XLV14', 'EXP_ITEM_TYPE', 'Air', 'Air', 'ENU', 'Y', 1),
  ('0-XLV15', 'EXP_ITEM_TYPE', 'Hotel', 'Hotel', 'ENU', 'Y', 2),
  ('0-XLV16', 'EXP_ITEM_TYPE', 'Meals', 'Meals', 'ENU', 'Y', 3),
  ('0-XLV17', 'EXP_ITEM_TYPE', 'Mileage', 'Mileage', 'ENU', 'Y', 4),
  ('0-XLV18', 'EXP_ITEM_TYPE', 'Taxi', 'Taxi', 'ENU', 'Y', 5);

INSERT INTO OV_EXP_RPT (ROW_ID, NAME, OWNER_LOGIN, PERIOD_START_DT, PERIOD_END_DT, STATUS, COMMENTS, PAID_AMT,
                        CHARGE_NUM, CASH_ADV_AMT, PER_DIEM_AMT, SUBMIT_DT, SUBMIT_FLG, APPR_DT, APPR_BY,
                        APPR_BY_LOGIN, APPR_FLG, ACCPT_DT, ACCPT_BY, ACCPT_BY_LOGIN, ACCPT_FLG) VALUES
  ('0-XRP1', 'Lisbon customer visits', 'ORVDEMO', date('now', 'localtime', 'start of month'),
   date('now', 'localtime', 'start of month', '+1 month', '-1 day'), 'In Progress', NULL, NULL, 'ORV-2041', 150,
   40, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('0-XRP2', 'Northern accounts tour', 'ORVDEMO', date('now', 'localtime', 'start of month', '-1 month'),
   date('now', 'localtime', 'start of month', '-1 day'), 'Submitted', 'Hotel receipts attached', NULL, 'ORV-2041',
   NULL, 40, datetime('now', 'localtime', '-2 days'), 'Y', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('0-XRP3', 'Utrecht trade fair', 'ORVDEMO', date('now', 'localtime', 'start of month', '-2 months'),
   date('now', 'localtime', 'start of month', '-1 month', '-1 day'), 'Paid', NULL, 612.4, 'ORV-1980', NULL, 40,
   datetime('now', 'localtime', '-40 days'), 'Y', datetime('now', 'localtime', '-38 days'), '0-XEM1', 'KVALENTE',
   'Y', datetime('now', 'localtime', '-35 days'), '0-XEM1', 'KVALENTE', 'Y'),
  ('0-XRP4', 'Quarterly finance review travel', 'KVALENTE', date('now', 'localtime', 'start of month', '-1 month'),
   date('now', 'localtime', 'start of month', '-1 day'), 'Submitted', NULL, NULL, 'FIN-310', NULL, 35,
   datetime('now', 'localtime', '-3 days'), 'Y', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('0-XRP5', 'Auditor training course', 'KVALENTE', date('now', 'localtime', 'start of month'),
   date('now', 'localtime', 'start of month', '+13 days'), 'Submitted', 'Course fee paid by card', NULL, 'FIN-311',
   NULL, 35, datetime('now', 'localtime', '-1 day'), 'Y', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG, QUORIX_ID) VALUES
  ('0-XVW1', '0-EMP1', 'Expense List View', 'Y', NULL);

COMMIT;

-- The calendar of the sample's user: repeating appointments (series) around the day the database
-- is built, override records of single occurrences (made after their series, so read after them),
-- an excluded appointment and plain ones of this week.
BEGIN TRANSACTION;

INSERT INTO OV_ACTIVITY (ROW_ID, CREATED, DESCRIPTION, START_DT, START_TM, DURATION, ALARM_FLG, OWNER_ID, REPEAT_FLG,
                         REPEAT_FREQ, REPEAT_END_DT, EXCLUDE_FLG, STATUS) VALUES
  ('0-CAS1', datetime('now', 'localtime', '-1 day'), 'Morning stand-up', date('now', 'localtime', '-3 days'),
   '09:00:00', 15, 'N', '0-EMP1', 'Y', 'Daily', date('now', 'localtime', '+10 days'), 'N', NULL),
  ('0-CAS2', datetime('now', 'localtime', '-1 day'), 'Team review', date('now', 'localtime', '-14 days'), '11:00:00', 60,
   'N', '0-EMP1', 'Y', 'Weekly', NULL, 'N', NULL),
  ('0-CAS3', datetime('now', 'localtime', '-1 day'), 'Month-end figures', strftime('%Y', 'now', 'localtime') || '-01-31',
   '15:00:00', 30, 'N', '0-EMP1', 'Y', 'Monthly', NULL, 'N', NULL),
  ('0-CAS4', datetime('now', 'localtime', '-1 day'), 'Leap-day supplier call', '2000-02-29', '10:00:00', 45, 'N',
   '0-EMP1', 'Y', 'Yearly', NULL, 'N', NULL),
  ('0-CAX1', datetime('now', 'localtime', '-1 day'), 'Blocked for the trade fair', date('now', 'localtime'), '13:00:00',
   120, 'N', '0-EMP1', 'N', NULL, NULL, 'Y', 'Not Started'),
  ('0-CAP1', datetime('now', 'localtime', '-1 day'), 'Review the Harbour Supplies contract', date('now', 'localtime'),
   '16:30:00', 30, 'N', '0-EMP1', 'N', NULL, NULL, 'N', 'Not Started'),
  ('0-CAP2', datetime('now', 'localtime', '-1 day'), 'Plan the Utrecht visit', date('now', 'localtime', '+2 days'),
   '08:30:00', 60, 'N', '0-EMP1', 'N', NULL, NULL, 'N', 'Not Started');

-- The weekly review: not next week; this week's later in the day.
INSERT INTO OV_ACTIVITY (ROW_ID, CREATED, DESCRIPTION, START_DT, START_TM, DURATION, OWNER_ID, REPEAT_FLG, REPEAT_FREQ,
                         REPEAT_END_DT, OVERRIDE_TYPE, SERIES_ID) VALUES
  ('0-CAO1', datetime('now', 'localtime'), 'Team review', date('now', 'localtime', '+7 days'), '11:00:00', 60, '0-EMP1',
   'Y', 'Weekly', date('now', 'localtime', '+7 days'), 'DELETE', '0-CAS2'),
  ('0-CAO2', datetime('now', 'localtime'), 'Team review, after lunch', date('now', 'localtime'), '14:30:00', 60,
   '0-EMP1', 'Y', 'Weekly', date('now', 'localtime'), 'UPDATE', '0-CAS2');

-- The opportunities' view, where quotes are made from an opportunity's products.
INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG, QUORIX_ID) VALUES
  ('0-OVA1', '0-EMP1', 'Opportunity Detail View', 'Y', NULL);

COMMIT;

-- Two colleagues who share their calendars with the sample's user: the assistant's may be changed,
-- the regional director's only seen; each has appointments of this week.
BEGIN TRANSACTION;

INSERT INTO OV_EMPLOYEE (ROW_ID, LOGIN_NAME, FIRST_NAME, LAST_NAME, JOB_TITLE) VALUES
  ('0-CEM1', 'TBRANDT', 'Tomas', 'Brandt', 'Sales Assistant'),
  ('0-CEM2', 'IOKAFOR', 'Ines', 'Okafor', 'Regional Director');

INSERT INTO OV_CAL_SHARE (ROW_ID, OWNER_EMP_ID, GRANTEE_EMP_ID, UPDATE_FLG) VALUES
  ('0-CSH1', '0-CEM1', '0-EMP1', 'Y'),
  ('0-CSH2', '0-CEM2', '0-EMP1', 'N');

INSERT INTO OV_ACTIVITY (ROW_ID, CREATED, DESCRIPTION, START_DT, START_TM, DURATION, ALARM_FLG, OWNER_ID, REPEAT_FLG,
                         EXCLUDE_FLG, STATUS) VALUES
  ('0-CAT1', datetime('now', 'localtime', '-1 day'), 'Prepare the Utrecht samples', date('now', 'localtime'), '10:00:00',
   90, 'N', '0-CEM1', 'N', 'N', 'Not Started'),
  ('0-CAT2', datetime('now', 'localtime', '-1 day'), 'Regional forecast call', date('now', 'localtime', '+1 day'),
   '15:00:00', 45, 'N', '0-CEM2', 'N', 'N', 'Not Started');

COMMIT;

-- Forecasts: three years of periods (each year, its quarters and its months), two master
-- forecasts of six months each, the second with its history periods, and three forecasts of the
-- sample user under each (one of the second's submitted); the user's access to both views.
BEGIN TRANSACTION;

INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG, ORDER_BY) VALUES
  ('0-FLV1', 'PERIOD_TYPE', 'Month', 'Month', 'ENU', 'Y', 1),
  ('0-FLV2', 'PERIOD_TYPE', 'Quarter', 'Quarter', 'ENU', 'Y', 2),
  ('0-FLV3', 'PERIOD_TYPE', 'Year', 'Year', 'ENU', 'Y', 3);

INSERT INTO OV_PERIOD (ROW_ID, NAME, PERIOD_TYPE, START_DT, END_DT, PERIOD_RANK) VALUES
  ('0-PY25', '2025', 'Year', '2025-01-01', '2025-12-31', 1),
  ('0-PQ251', 'Q1 2025', 'Quarter', '2025-01-01', '2025-03-31', 2),
  ('0-PM2501', 'January 2025', 'Month', '2025-01-01', '2025-01-31', 3),
  ('0-PM2502', 'February 2025', 'Month', '2025-02-01', '2025-02-28', 3),
  ('0-PM2503', 'March 2025', 'Month', '2025-03-01', '2025-03-31', 3),
  ('0-PQ252', 'Q2 2025', 'Quarter', '2025-04-01', '2025-06-30', 2),
  ('0-PM2504', 'April 2025', 'Month', '2025-04-01', '2025-04-30', 3),
  ('0-PM2505', 'May 2025', 'Month', '2025-05-01', '2025-05-31', 3),
  ('0-PM2506', 'June 2025', 'Month', '2025-06-01', '2025-06-30', 3),
  ('0-PQ253', 'Q3 2025', 'Quarter', '2025-07-01', '2025-09-30', 2),
  ('0-PM2507', 'July 2025', 'Month', '2025-07-01', '2025-07-31', 3),
  ('0-PM2508', 'August 2025', 'Month', '2025-08-01', '2025-08-31', 3),
  ('0-PM2509', 'September 2025', 'Month', '2025-09-01', '2025-09-30', 3),
  ('0-PQ254', 'Q4 2025', 'Quarter', '2025-10-01', '2025-12-31', 2),
  ('0-PM2510', 'October 2025', 'Month', '2025-10-01', '2025-10-31', 3),
  ('0-PM2511', 'November 2025', 'Month', '2025-11-01', '2025-11-30', 3),
  ('0-PM2512', 'December 2025', 'Month', '2025-12-01', '2025-12-31', 3),
  ('0-PY26', '2026', 'Year', '2026-01-01', '2026-12-31', 1),
  ('0-PQ261', 'Q1 2026', 'Quarter', '2026-01-01', '2026-03-31', 2),
  ('0-PM2601', 'January 2026', 'Month', '2026-01-01', '2026-01-31', 3),
  ('0-PM2602', 'February 2026', 'Month', '2026-02-01', '2026-02-28', 3),
  ('0-PM2603', 'March 2026', 'Month', '2026-03-01', '2026-03-31', 3),
  ('0-PQ262', 'Q2 2026', 'Quarter', '2026-04-01', '2026-06-30', 2),
  ('0-PM2604', 'April 2026', 'Month', '2026-04-01', '2026-04-30', 3),
  ('0-PM2605', 'May 2026', 'Month', '2026-05-01', '2026-05-31', 3),
  ('0-PM2606', 'June 2026', 'Month', '2026-06-01', '2026-06-30', 3),
  ('0-PQ263', 'Q3 2026', 'Quarter', '2026-07-01', '2026-09-30', 2),
  ('0-PM2607', 'July 2026', 'Month', '2026-07-01', '2026-07-31', 3),
  ('0-PM2608', 'August 2026', 'Month', '2026-08-01', '2026-08-31', 3),
  ('0-PM2609', 'September 2026', 'Month', '2026-09-01', '2026-09-30', 3),
  ('0-PQ264', 'Q4 2026', 'Quarter', '2026-10-01', '2026-12-31', 2),
  ('0-PM2610', 'October 2026', 'Month', '2026-10-01', '2026-10-31', 3),
  ('0-PM2611', 'November 2026', 'Month', '2026-11-01', '2026-11-30', 3),
  ('0-PM2612', 'December 2026', 'Month', '2026-12-01', '2026-12-31', 3),
  ('0-PY27', '2027', 'Year', '2027-01-01', '2027-12-31', 1),
  ('0-PQ271', 'Q1 2027', 'Quarter', '2027-01-01', '2027-03-31', 2),
  ('0-PM2701', 'January 2027', 'Month', '2027-01-01', '2027-01-31', 3),
  ('0-PM2702', 'February 2027', 'Month', '2027-02-01', '2027-02-28', 3),
  ('0-PM2703', 'March 2027', 'Month', '2027-03-01', '2027-03-31', 3),
  ('0-PQ272', 'Q2 2027', 'Quarter', '2027-04-01', '2027-06-30', 2),
  ('0-PM2704', 'April 2027', 'Month', '2027-04-01', '2027-04-30', 3),
  ('0-PM2705', 'May 2027', 'Month', '2027-05-01', '2027-05-31', 3),
  ('0-PM2706', 'June 2027', 'Month', '2027-06-01', '2027-06-30', 3),
  ('0-PQ273', 'Q3 2027', 'Quarter', '2027-07-01', '2027-09-30', 2),
  ('0-PM2707', 'July 2027', 'Month', '2027-07-01', '2027-07-31', 3),
  ('0-PM2708', 'August 2027', 'Month', '2027-08-01', '2027-08-31', 3),
  ('0-PM2709', 'September 2027', 'Month', '2027-09-01', '2027-09-30', 3),
  ('0-PQ274', 'Q4 2027', 'Quarter', '2027-10-01', '2027-12-31', 2),
  ('0-PM2710', 'October 2027', 'Month', '2027-10-01', '2027-10-31', 3),
  ('0-PM2711', 'November 2027', 'Month', '2027-11-01', '2027-11-30', 3),
  ('0-PM2712', 'December 2027', 'Month', '2027-12-01', '2027-12-31', 3);

INSERT INTO OV_MSTR_FCST (ROW_ID, NAME, FCST_DT, START_PER_ID, END_PER_ID, HIST_START_PER_ID, HIST_EDIT_PER_ID) VALUES
  ('0-MF1', 'Spring Outlook 2025', '2025-01-15', '0-PM2501', '0-PM2506', NULL, NULL),
  ('0-MF2', 'Summer Outlook 2025', '2025-04-15', '0-PM2504', '0-PM2509', '0-PM2501', '0-PM2503');

INSERT INTO OV_FCST_SCENARIO (ROW_ID, NAME) VALUES
  ('0-FSC1', 'Expected');

INSERT INTO O_PER_FCST (ROW_ID, NAME, FCST_DT, REV_NUM, POSITION_ID, SUBMIT_FLG, START_PER_ID, END_PER_ID,
                        HIST_START_PER_ID, HIST_EDIT_PER_ID) VALUES
  ('0-PF1', 'Spring Outlook 2025', '2025-01-16', 1, '0-POS1', 'N', '0-PM2501', '0-PM2506', NULL, NULL),
  ('0-PF2', 'Spring Outlook 2025', '2025-01-23', 2, '0-POS1', 'N', '0-PM2501', '0-PM2506', NULL, NULL),
  ('0-PF3', 'Spring Outlook 2025', '2025-01-30', 3, '0-POS1', 'N', '0-PM2501', '0-PM2506', NULL, NULL),
  ('0-PF4', 'Summer Outlook 2025', '2025-04-16', 1, '0-POS1', 'Y', '0-PM2504', '0-PM2509', '0-PM2501', '0-PM2503'),
  ('0-PF5', 'Summer Outlook 2025', '2025-04-23', 2, '0-POS1', 'N', '0-PM2504', '0-PM2509', '0-PM2501', '0-PM2503'),
  ('0-PF6', 'Summer Outlook 2025', '2025-04-30', 3, '0-POS1', 'N', '0-PM2504', '0-PM2509', '0-PM2501', '0-PM2503');

INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG, QUORIX_ID) VALUES
  ('0-FVA1', '0-EMP1', 'Master Forecast View', 'Y', NULL),
  ('0-FVA2', '0-EMP1', 'Period Administration View', 'Y', NULL);

COMMIT;

-- Expense items: the item settings' lists, the items of the report in progress (an air fare, a
-- hotel stay of two nights with its itemization, a drive with its mileage, a meal item over three
-- days with attendees, and a meal generated from an expense-related activity) and the user's
-- access to "Expense Report Detail View".
BEGIN TRANSACTION;

INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG, ORDER_BY) VALUES
  ('0-XLV19', 'EXP_ITEM_AUTOREFRESH', 'RefreshExpitmParent', 'Y', 'ENU', 'Y', 1),
  ('0-XLV20', 'EXP_ITEM_AUTOREFRESH', 'RefreshExphtlParent', 'Y', 'ENU', 'Y', 2),
  ('0-XLV21', 'EXP_ITEM_CONCAT', 'Delimiter', ';', 'ENU', 'Y', 1),
  ('0-XLV22', 'EXP_ITEM_CONCAT', 'DelimiterSp', 'Space', 'ENU', 'Y', 2),
  ('0-XLV23', 'EXP_ITEM_SPREAD', 'ToEndDate', 'Y', 'ENU', 'Y', 1),
  ('0-XLV24', 'EXPRPT_AUTOGEN', 'DeleteAutogenCmdType', 'Nomore Autogen', 'ENU', 'Y', 6),
  ('0-XLV25', 'EXPRPT_AUTOGEN', 'DeleteAutogenDftType', 'Redo Autogen', 'ENU', 'Y', 7),
  ('0-XLV26', 'EXPRPT_AUTOGEN', 'DeleteAutogenCmdMenu', 'Delete and Stop Generating', 'ENU', 'Y', 8);

-- The activity a meal item was generated from: expense related, on the report in progress. It is
-- the finance controller's dinner, so that the sample user's calendar stays as it is.
INSERT INTO OV_ACTIVITY (ROW_ID, DESCRIPTION, START_DT, START_TM, DURATION, OWNER_ID, EXP_RPT_ID, EXP_RELATED_FLG)
  VALUES ('0-XAC1', 'Dinner with Harbour Supplies', date('now', 'localtime', 'start of month', '+4 days'), '19:30:00',
          120, '0-XEM1', '0-XRP1', 'Y');

INSERT INTO OV_EXP_ITEM (ROW_ID, REPORT_ID, PARENT_ITEM_ID, ACTIVITY_ID, TYPE, DESCRIPTION, START_DT, END_DT, AMT,
                         CURCY_CD, EXCH_RATE, SPREAD_FLG, MILEAGE_RATE, MILEAGE_DIST, PAYMENT_TYPE, ROOM_AMT,
                         ROOM_TAX_AMT, ROOM_OTHER_TAX_AMT, DINNER_AMT) VALUES
  ('0-XIT1', '0-XRP1', NULL, NULL, 'Air', 'Flight to Lisbon', date('now', 'localtime', 'start of month'), NULL, 310,
   'EUR', 1, 'N', NULL, NULL, 'Company Card', NULL, NULL, NULL, NULL),
  ('0-XIT2', '0-XRP1', NULL, NULL, 'Hotel', 'Hotel Alfama', date('now', 'localtime', 'start of month'),
   date('now', 'localtime', 'start of month', '+2 days'), 241, 'EUR', 1, 'N', NULL, NULL, 'Company Card', NULL, NULL,
   NULL, NULL),
  ('0-XIT3', '0-XRP1', '0-XIT2', NULL, 'Hotel', 'First night', date('now', 'localtime', 'start of month'), NULL, NULL,
   'EUR', 1, 'N', NULL, NULL, NULL, 95, 9.5, 2, NULL),
  ('0-XIT4', '0-XRP1', '0-XIT2', NULL, 'Hotel', 'Second night', date('now', 'localtime', 'start of month', '+1 day'),
   NULL, NULL, 'EUR', 1, 'N', NULL, NULL, NULL, 95, 9.5, 2, 28),
  ('0-XIT5', '0-XRP1', NULL, NULL, 'Mileage', 'Drive to the Setubal warehouse',
   date('now', 'localtime', 'start of month', '+1 day'), NULL, 36, 'EUR', 1, 'N', 0.3, 120, 'Cash', NULL, NULL, NULL,
   NULL),
  ('0-XIT6', '0-XRP1', NULL, NULL, 'Meals', 'Workshop lunches', date('now', 'localtime', 'start of month'),
   date('now', 'localtime', 'start of month', '+2 days'), 100, 'EUR', 1, 'N', NULL, NULL, 'Cash', NULL, NULL, NULL,
   NULL),
  ('0-XIT7', '0-XRP1', NULL, '0-XAC1', 'Meals', 'Dinner with Harbour Supplies',
   date('now', 'localtime', 'start of month', '+4 days'), NULL, 64.8, 'EUR', 1, 'N', NULL, NULL, 'Company Card', NULL,
   NULL, NULL, NULL);

INSERT INTO OV_EXP_ITEM_EMP (ROW_ID, ITEM_ID, EMP_ID) VALUES
  ('0-XIE1', '0-XIT6', '0-EMP1'),
  ('0-XIE2', '0-XIT6', '0-XEM1');

INSERT INTO OV_EXP_ITEM_CON (ROW_ID, ITEM_ID, CONTACT_ID, ACCOUNT_ID) VALUES
  ('0-XIC1', '0-XIT6', '0-CON1', '0-ACC1'),
  ('0-XIC2', '0-XIT6', '0-CON3', '0-ACC2'),
  ('0-XIC3', '0-XIT7', '0-CON2', '0-ACC1');

INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG, QUORIX_ID) VALUES
  ('0-XVW2', '0-EMP1', 'Expense Report Detail View', 'Y', NULL);

COMMIT;

-- Proposals: the section types of documents and of presentations, each code with the name a user
-- chooses; the default offer template with a file section over a table (with a sub-section), a
-- chart and a locator, made in sequences 3, 1, 2; an offer for Harbour Supplies on it; and the
-- user's access to the templates' view.
BEGIN TRANSACTION;

INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG, ORDER_BY) VALUES
  ('0-PLV01', 'PROPOSAL_SECTION_GEN_METHOD', 'File', 'Insert File', 'ENU', 'Y', 1),
  ('0-PLV02', 'PROPOSAL_SECTION_GEN_METHOD', 'Report', 'Run Report', 'ENU', 'Y', 2),
  ('0-PLV03', 'PROPOSAL_SECTION_GEN_METHOD', 'Chart', 'Draw Chart', 'ENU', 'Y', 3),
  ('0-PLV04', 'PROPOSAL_SECTION_GEN_METHOD', 'Organization Chart', 'Draw Organization Chart', 'ENU', 'Y', 4),
  ('0-PLV05', 'PROPOSAL_SECTION_GEN_METHOD', 'Table', 'Fill Table', 'ENU', 'Y', 5),
  ('0-PLV06', 'PROPOSAL_SECTION_GEN_METHOD', 'Locator', 'Find Locator', 'ENU', 'Y', 6),
  ('0-PLV07', 'PRSNT_SECTION_GEN_METHOD', 'File', 'Insert Slides', 'ENU', 'Y', 1),
  ('0-PLV08', 'PRSNT_SECTION_GEN_METHOD', 'Chart', 'Chart Slide', 'ENU', 'Y', 2),
  ('0-PLV09', 'PRSNT_SECTION_GEN_METHOD', 'Organization Chart', 'Organization Chart Slide', 'ENU', 'Y', 3),
  ('0-PLV10', 'PRSNT_SECTION_GEN_METHOD', 'Table', 'Table Slide', 'ENU', 'Y', 4),
  ('0-PLV11', 'PRSNT_SECTION_GEN_METHOD', 'Bullet Slide', 'Bullet Points', 'ENU', 'Y', 5),
  ('0-PLV12', 'PRSNT_SECTION_GEN_METHOD', 'Two-Column Slide', 'Two Columns', 'ENU', 'Y', 6),
  ('0-PLV13', 'PRSNT_SECTION_GEN_METHOD', 'Locator', 'Locator Slide', 'ENU', 'Y', 7);

INSERT INTO OV_PROPOSAL_TMPL (ROW_ID, NAME, TMPL_TYPE, APP_TYPE, DFLT_TMPL_FLG) VALUES
  ('0-PTM1', 'Standard Offer', 'Offer', 'MSWord', 'Y');

INSERT INTO OV_PROPOSAL_TMPL_SECT (ROW_ID, PPSL_ID, PAR_SECT_ID, NAME, HEADING, SEQ_NUM, SECT_TYPE, FILE_NAME,
                                   BUSOBJ_NAME, BUSCOMP_NAME, CHART_TBL_NAME, LOCATOR, DESCRIPTION) VALUES
  ('0-PTS1', '0-PTM1', NULL, 'Cover Letter', 'Dear Customer', '1', 'Insert File', 'cover_letter', NULL, NULL, NULL,
   NULL, 'The letter the offer opens with'),
  ('0-PTS2', '0-PTM1', '0-PTS1', 'Price Table', 'Our Prices', '3', 'Fill Table', NULL, 'Quote', 'Quote Item',
   'Quote Items', NULL, 'The quoted items and their prices'),
  ('0-PTS3', '0-PTM1', '0-PTS1', 'Order Volume', 'Your Orders', '1', 'Draw Chart', NULL, 'Quote', 'Quote Item',
   'Order Volume by Product', NULL, 'The ordered quantities by product'),
  ('0-PTS4', '0-PTM1', '0-PTS1', 'Delivery Address', 'Delivery', '2', 'Find Locator', NULL, NULL, NULL, NULL,
   'Account Address', 'Where the goods are delivered'),
  ('0-PTS5', '0-PTM1', '0-PTS2', 'Discount Terms', 'Discounts', '1', 'Insert File', 'discount_terms', NULL, NULL,
   NULL, NULL, 'The volume discounts under the prices');

INSERT INTO OV_PROPOSAL (ROW_ID, NAME, ACCOUNT_ID, TMPL_ID, PPSL_TYPE, APP_TYPE) VALUES
  ('0-PPS1', 'Harbour Supplies Offer', '0-ACC1', '0-PTM1', 'Offer', 'MSWord');

INSERT INTO OV_VIEW_ACCESS (ROW_ID, EMP_ID, VIEW_NAME, LOCAL_ACCESS_FLG, QUORIX_ID) VALUES
  ('0-PVW1', '0-EMP1', 'Proposal Template View', 'Y', NULL);

COMMIT;
