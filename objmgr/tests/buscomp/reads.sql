-- The rows of tests/buscomp/reads.rdef, after the sample's.
BEGIN TRANSACTION;

INSERT INTO O_LST_OF_VAL (ROW_ID, TYPE, NAME, VAL, LANG_ID, ACTIVE_FLG, ORDER_BY) VALUES
  ('0-RLV1', 'RD_BOX_STATUS', 'Open', 'Opened', 'ENU', 'Y', 1),
  ('0-RLV2', 'RD_BOX_STATUS', 'Shut', 'Closed for good', 'ENU', 'Y', 2);

INSERT INTO OV_RD_SHELF (ROW_ID, NAME, PR_BOX_ID) VALUES
  ('0-RSH1', 'Top', '0-RBX2'),
  ('0-RSH2', 'Bottom shelf by the window', NULL);

INSERT INTO OV_RD_BOX (ROW_ID, NAME, NOTE, STATUS, SHELF_ID) VALUES
  ('0-RBX1', 'Alpha', 'A note long enough to grow the string it is read into', 'Open', '0-RSH1'),
  ('0-RBX2', 'Beta', '', 'Shut', '0-RSH1'),
  ('0-RBX3', 'Gamma, the box with the longest name of all', 'x', NULL, '0-RSH2');

INSERT INTO OV_RD_SHELF_BOX (ROW_ID, SHELF_ID, BOX_ID, SLOT) VALUES
  ('0-RSB1', '0-RSH1', '0-RBX1', 'A1'),
  ('0-RSB2', '0-RSH1', '0-RBX3', 'B7'),
  ('0-RSB3', '0-RSH2', '0-RBX2', 'C3');

COMMIT;
