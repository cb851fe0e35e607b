-- Rows of the expense report component's fixture, loaded after the sample's: a report of the
-- finance controller in every status (and one without), one of the sample's user, and the items
-- of one report.
BEGIN TRANSACTION;

INSERT INTO OV_EXP_RPT (ROW_ID, NAME, OWNER_LOGIN, STATUS, COMMENTS, PAID_AMT, PER_DIEM_AMT) VALUES
  ('1-TRP00', 'No status yet', 'KVALENTE', NULL, 'note', 10, 40),
  ('1-TRP01', 'In progress', 'KVALENTE', 'In Progress', 'note', 10, 40),
  ('1-TRP02', 'Submitted', 'KVALENTE', 'Submitted', 'note', 10, 40),
  ('1-TRP03', 'Cancelled', 'KVALENTE', 'Cancelled', 'note', 10, 40),
  ('1-TRP04', 'Approved', 'KVALENTE', 'Approved', 'note', 10, 40),
  ('1-TRP05', 'Accepted', 'KVALENTE', 'Accepted', 'note', 10, 40),
  ('1-TRP06', 'Rejected', 'KVALENTE', 'Rejected', 'note', 10, 40),
  ('1-TRP07', 'Part paid', 'KVALENTE', 'Part Paid', 'note', 10, 40),
  ('1-TRP08', 'Paid', 'KVALENTE', 'Paid', 'note', 10, 40),
  ('1-TRP10', 'Own approved', 'orvdemo', 'Approved', 'note', 10, 40);

INSERT INTO OV_EXP_TEST_ITEM (ROW_ID, REPORT_ID, NAME, CONV_AMT) VALUES
  ('1-TIT1', '1-TRP01', 'Air', 310),
  ('1-TIT2', '1-TRP01', 'Hotel', 220),
  ('1-TIT3', '1-TRP02', 'Taxi', 35);

COMMIT;
