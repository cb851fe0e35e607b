-- Rows of the second fixture, loaded after the sample's: the notes of two accounts, a partner
-- named on the first account and its notes (with a stale partner id), and a contact that refuses.
BEGIN TRANSACTION;

INSERT INTO OV_ST_ACCOUNT_X (ROW_ID, PAR_ROW_ID, PARTNER_NAME, PARTNER_LOC, PARTNER_PHONE, PARTNER_ID) VALUES
  ('1-STX1', '0-ACC1', 'Kettleby Mills', 'Leeds', '+44 113 000 0202', '1-STALE');

INSERT INTO OV_ST_NOTE (ROW_ID, ACCOUNT_ID, NAME, SOURCE_ID, PARTNER_NAME, PARTNER_ID) VALUES
  ('1-STN1', '0-ACC1', 'Quay access', NULL, 'Blue Fern Studio', '1-STALE'),
  ('1-STN2', '0-ACC1', 'Winter stock', NULL, NULL, NULL),
  ('1-STN3', '0-ACC2', 'Mill visit', NULL, NULL, NULL);

INSERT INTO OV_CONTACT (ROW_ID, FIRST_NAME, LAST_NAME, ACCOUNT_ID) VALUES
  ('1-STC1', 'Ivo', 'Refuse', '0-ACC2');

-- An account without any children.
INSERT INTO OV_ACCOUNT (ROW_ID, NAME, LOCATION) VALUES
  ('1-STA9', 'Empty Yard', 'Faro');

-- The central node, one mobile client of the sample's user, and their relation; two more
-- employees to hand the client to.
INSERT INTO OV_EMPLOYEE (ROW_ID, LOGIN_NAME, FIRST_NAME, LAST_NAME) VALUES
  ('1-STE1', 'ASILVA', 'Alda', 'Silva'),
  ('1-STE2', 'BROOS', 'Bram', 'Roos');

INSERT INTO OV_ST_NODE (ROW_ID, NAME, PAR_NODE_ID, CLIENT_NAME, EMP_ID) VALUES
  ('1-STH1', 'HQ', NULL, NULL, NULL),
  ('1-STM1', 'Lisbon laptop', '1-STH1', 'LISBON01', '1-STE1');

INSERT INTO OV_ST_NODE_EMP (ROW_ID, NODE_ID, EMP_ID) VALUES
  ('1-STNE1', '1-STM1', '1-STE1');

INSERT INTO OV_ST_NODE_REL (ROW_ID, NODE_ID, PAR_NODE_ID, RELATION_TYPE) VALUES
  ('1-STR1', '1-STH1', '1-STH1', 'Self'),
  ('1-STR2', '1-STM1', '1-STM1', 'Self'),
  ('1-STR3', '1-STM1', '1-STH1', 'Direct');

-- Two active models of the visits' status (the later one governs), one of their list-of-values
-- status, and an expired one.
INSERT INTO OV_ST_MODEL (ROW_ID, NAME, BUSCOMP_NAME, FIELD_NAME, ACTIVATE_DT, EXPIRE_DT, STATE_NAME) VALUES
  ('1-SM0', 'Visit draft flow', 'ST Visit', 'Status', '2020-01-01 00:00:00', NULL, 'Draft'),
  ('1-SM1', 'Visit flow', 'ST Visit', 'Status', '2021-01-01 00:00:00', NULL, 'Planned'),
  ('1-SM2', 'Visit list flow', 'ST Lov Visit', 'Lov Status', '2021-01-01 00:00:00', NULL, 'PLANNED'),
  ('1-SM3', 'Visit old flow', 'ST Visit', 'Name', '2010-01-01 00:00:00', '2011-01-01 00:00:00', 'Old'),
  ('1-SM4', 'Visit kind flow', 'ST Lov Visit', 'Lov Kind', '2021-01-01 00:00:00', NULL, 'CALL');

-- From planned: confirmed by anyone, cancelled at the user's current position, done only at
-- another position; from confirmed: done when it cost something, cancelled by a rule that gives
-- a number.
INSERT INTO OV_ST_TRANSITION (ROW_ID, MODEL_ID, FROM_STATE, TO_STATE, PUBLIC_FLG, RULE_SIMPLE) VALUES
  ('1-ST1', '1-SM1', 'Planned', 'Confirmed', 'Y', NULL),
  ('1-ST2', '1-SM1', 'Planned', 'Cancelled', 'N', NULL),
  ('1-ST3', '1-SM1', 'Planned', 'Done', 'N', NULL),
  ('1-ST4', '1-SM1', 'Confirmed', 'Done', 'Y', '[Cost] > 0'),
  ('1-ST5', '1-SM1', 'Confirmed', 'Cancelled', 'Y', '1 + 1'),
  ('1-ST6', '1-SM2', 'PLANNED', 'CONFIRMED', 'Y', NULL);

INSERT INTO OV_ST_TRANS_POSTN (ROW_ID, TRANSITION_ID, POSITION_ID) VALUES
  ('1-STP1', '1-ST2', '0-POS2'),
  ('1-STP2', '1-ST3', '0-POS1');

INSERT INTO OV_ST_STATE (ROW_ID, MODEL_ID, STATE_NAME) VALUES
  ('1-SS1', '1-SM1', 'Planned'),
  ('1-SS2', '1-SM1', 'Confirmed'),
  ('1-SS3', '1-SM1', 'Done'),
  ('1-SS4', '1-SM1', 'Cancelled'),
  ('1-SS5', '1-SM1', 'Draft');

INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG, ORDER_BY) VALUES
  ('1-SL1', 'VISIT_STATUS', 'PLANNED', 'Planned visit', 'ENU', 'Y', 1),
  ('1-SL2', 'VISIT_STATUS', 'CONFIRMED', 'Confirmed visit', 'ENU', 'Y', 2),
  ('1-SL3', 'VISIT_STATUS', 'DONE', 'Visit done', 'ENU', 'Y', 3),
  ('1-SL4', 'VISIT"KIND', 'CALL', 'Phone call', 'ENU', 'Y', 1),
  ('1-SL5', 'VISIT"KIND', 'TRIP', 'Site trip', 'ENU', 'Y', 2);

INSERT INTO OV_ST_VISIT (ROW_ID, NAME, STATUS, LOV_STATUS, COST) VALUES
  ('1-SV1', 'Harbour visit', NULL, NULL, NULL),
  ('1-SV2', 'Mill visit', 'Planned', 'Planned visit', NULL),
  ('1-SV3', 'Studio visit', 'Confirmed', 'Confirmed visit', 0),
  ('1-SV4', 'Yard visit', 'Done', 'Visit done', 3);

-- The item types the skills name by display name, and three skills with an item each.
INSERT INTO OV_ST_ITEM_TYPE (ROW_ID, NAME, DISPLAY_NAME) VALUES
  ('1-SI1', 'ST_LANGUAGE', 'Spoken Language'),
  ('1-SI2', 'ST_REGION', 'Sales Region'),
  ('1-SI3', 'ST_NOTHING', 'Nothing Here'),
  ('1-SI4', 'ST_QUOTED', 'Region" OR [Name] IS NOT NULL OR [Name] = "');

INSERT INTO OV_ST_SKILL (ROW_ID, NAME, ITEM_TYPE) VALUES
  ('1-SK1', 'Languages', 'ST_LANGUAGE'),
  ('1-SK2', 'Regions', 'ST_REGION'),
  ('1-SK3', 'Nothing', 'ST_NOTHING'),
  ('1-SK4', 'Unchosen', NULL),
  ('1-SK5', 'Partners', 'ST_PARTNER');

INSERT INTO OV_ST_SKILL_ITEM (ROW_ID, SKILL_ID, LOW_CHAR_1, HIGH_CHAR_1, LOW_NUM_2, HIGH_NUM_2) VALUES
  ('1-SKI1', '1-SK1', 'Dutch', 'Dutch', 2, 5),
  ('1-SKI2', '1-SK2', 'North', NULL, NULL, NULL),
  ('1-SKI3', '1-SK3', NULL, NULL, NULL, NULL),
  ('1-SKI5', '1-SK5', '0-ACC1', NULL, NULL, NULL),
  ('1-SKI6', '1-SK5', '0-ACC3', NULL, NULL, NULL);

COMMIT;
