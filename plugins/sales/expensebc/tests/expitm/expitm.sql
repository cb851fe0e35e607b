-- Rows of the expense item component's fixture, loaded after the sample's: a meal item of 100.00
-- over 1 to 3 March on the report in progress, a contact whose name runs past the fixture's list
-- length on a two-byte character, and a trigger that refuses a write of the item "Refused spread"
-- dated 3 March 2031 (a failing database write in the middle of a spread).
BEGIN TRANSACTION;

INSERT INTO OV_EXP_ITEM (ROW_ID, REPORT_ID, TYPE, DESCRIPTION, START_DT, END_DT, AMT, CURCY_CD, EXCH_RATE, SPREAD_FLG,
                         MILEAGE_RATE, MILEAGE_DIST) VALUES
  ('1-TXI1', '0-XRP1', 'Meals', 'Conference meals', '2031-03-01', '2031-03-03', 100, 'EUR', 1, 'N', NULL, NULL),
  ('1-TXI2', '0-XRP1', 'Mileage', 'Site visits', '2031-03-01', '2031-03-03', 100, 'EUR', 1, 'N', 0.5, 200),
  ('1-TXI3', '0-XRP1', 'Meals', 'Refused spread', '2031-03-01', '2031-03-03', 100, 'EUR', 1, 'N', NULL, NULL);

INSERT INTO OV_CONTACT (ROW_ID, FIRST_NAME, LAST_NAME, TITLE, ACCOUNT_ID, MAIN_ACCOUNT_ID) VALUES
  ('1-TXC1', 'Zoë', 'Łukasiewiczówna', 'Prof.', '0-ACC2', '0-ACC2');
INSERT INTO OV_EXP_ITEM_CON (ROW_ID, ITEM_ID, CONTACT_ID, ACCOUNT_ID) VALUES
  ('1-TXA1', '1-TXI1', '1-TXC1', '0-ACC2');

CREATE TRIGGER OV_EXP_ITEM_REFUSE_3_MARCH BEFORE INSERT ON OV_EXP_ITEM
  WHEN NEW.START_DT = '2031-03-03' AND NEW.DESCRIPTION = 'Refused spread'
  BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;

COMMIT;
