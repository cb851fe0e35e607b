-- Seed rows of the application base's fixture, loaded after the sample's. Ids beginning with "0"
-- are seed data.
BEGIN TRANSACTION;

INSERT INTO OV_AB_PROJECT (ROW_ID, NAME, CODE) VALUES
  ('0-ABP1', 'Harbour Works', 'HW'),
  ('1-ABP2', 'Inland Survey', 'IS'),
  ('1-ABP3', 'Inland Survey', 'IX'),
  ('1-ABP4', 'A*', 'ST'),
  ('1-ABP5', 'Alder Yard', 'ST');

-- The tasks of the harbour works: a seed task, an ordinary one and an inactive one.
INSERT INTO OV_AB_TASK (ROW_ID, PROJECT_ID, NAME, LINE_NUM, REV_NUM, ACTIVE_FLG, STATUS, PRIORITY, NOTE,
                        LOCKED_FLG, CODE) VALUES
  ('0-ABT1', '0-ABP1', 'Quay survey', 1, 1, 'Y', 'Open', 'High', 'From the start', 'N', 'Q1'),
  ('1-ABT2', '0-ABP1', 'Crane check', 2, 1, 'Y', 'Open', 'Low', 'Weekly', 'Y', 'C2'),
  ('1-ABT3', '0-ABP1', 'Old permit', 3, 1, 'N', 'Closed', 'Low', 'Replaced', 'N', 'P3');

INSERT INTO OV_AB_RULE (ROW_ID, ALPHA, BETA, GAMMA, DELTA, MIRROR, STATUS, LABEL, LEFT_TXT, RIGHT_TXT, NOTE) VALUES
  ('1-ABR1', 'a', 'a', 'a1', 'd', 'd', 'Open', 'x', 'l', 'r', 'n');

-- Owned by the sample's user at another position, by another employee at the user's current
-- position, and by neither.
INSERT INTO OV_AB_OWNED (ROW_ID, NAME, OWNER_ID, OWNER_POSTN_ID) VALUES
  ('1-ABO1', 'Mine elsewhere', '0-EMP1', '0-POS3'),
  ('1-ABO2', 'Colleague here', '1-EMPX', '0-POS2'),
  ('1-ABO3', 'Nobody', '1-EMPX', '0-POS3');

INSERT INTO OV_AB_PLAIN (ROW_ID, NAME, STATUS) VALUES
  ('0-ABL1', 'Anchor', 'Open'),
  ('1-ABL2', 'Buoy', 'Closed');

-- Two currencies and the rates between them, from two dates on.
INSERT INTO OV_AB_CURRENCY (ROW_ID, CODE, SYMBOL, SCALE, EXT_SCALE, MIN_UNIT, COUNTRY, EURO_FLG) VALUES
  ('0-ABC1', 'AXR', 'A', 2, 2, 0.01, 'Arvenia', 'N'),
  ('0-ABC2', 'BLU', 'B', 2, 2, 0.01, 'Blumark', 'N');

INSERT INTO OV_AB_EXCH_RATE (ROW_ID, EXCH_DT, FROM_CURCY, TO_CURCY, RATE, EXCH_TYPE) VALUES
  ('0-ABX1', '2020-01-01', 'AXR', 'BLU', 2, 'Daily'),
  ('0-ABX2', '2024-01-01', 'AXR', 'BLU', 3, 'Daily');

-- The assignment server's results of two requests.
INSERT INTO OV_AB_ASSIGN_RESULT (ROW_ID, REQUEST_ID, EMP_ID, POSTN_ID) VALUES
  ('1-ABA1', 'RQ-7', '1-EMPA', '0-POS1'),
  ('1-ABA2', 'RQ-7', '1-EMPB', '0-POS2'),
  ('1-ABA3', 'RQ-*', '1-EMPC', '0-POS3'),
  ('1-ABA4', 'RQ-8', '1-EMPB', '0-POS3'),
  ('1-ABA5', 'RQ-"9', '1-EMPD', '0-POS1');

COMMIT;
