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

COMMIT;
