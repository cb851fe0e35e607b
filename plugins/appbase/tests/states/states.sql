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

COMMIT;
