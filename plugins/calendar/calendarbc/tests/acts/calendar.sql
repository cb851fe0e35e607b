-- Rows of the calendar's tests, loaded after the sample's: plain appointments of May 1999 and
-- series with their occurrences among them, each made at its own moment. The sample's own series
-- are left out, so that every occurrence is one of these.
BEGIN TRANSACTION;

DELETE FROM OV_ACTIVITY WHERE REPEAT_FLG = 'Y' AND ROW_ID LIKE '0-%';

INSERT INTO OV_ACTIVITY (ROW_ID, CREATED, DESCRIPTION, START_DT, START_TM, DURATION, ALARM_FLG, OWNER_ID, REPEAT_FLG,
                         EXCLUDE_FLG) VALUES
  ('1-KA1', '1999-04-01 09:00:01', 'Monday at nine', '1999-05-10', '09:00:00', 60, 'N', '0-EMP1', 'N', 'N'),
  ('1-KA2', '1999-04-01 09:00:02', 'Monday at nine, too', '1999-05-10', '09:00:00', 60, 'N', '0-EMP1', NULL, NULL),
  ('1-KA3', '1999-04-01 09:00:03', 'Tuesday all day', '1999-05-11', NULL, NULL, 'N', '0-EMP1', 'N', 'N'),
  ('1-KA4', '1999-04-01 09:00:04', 'Tuesday excluded', '1999-05-11', '14:00:00', 30, 'N', '0-EMP1', 'N', 'Y'),
  ('1-KA5', '1999-04-01 09:00:05', 'Wednesday early', '1999-05-12', '08:00:00', 15, 'N', '0-EMP1', 'N', 'N'),
  ('1-KA6', '1999-04-01 09:00:06', 'The next Monday', '1999-05-17', '09:00:00', 30, 'N', '0-EMP1', 'N', 'N'),
  ('1-KA7', '1999-04-01 09:00:07', 'The Monday before', '1999-05-03', '10:00:00', 30, 'N', '0-EMP1', 'N', 'N'),
  ('1-KA8', '1999-04-01 09:00:08', 'The last Monday', '1999-05-24', '10:00:00', 30, 'Y', '0-EMP1', 'N', 'N'),
  ('1-KA9', '1999-04-01 09:00:09', 'Somebody else''s', '1999-05-10', '11:00:00', 30, 'N', '0-EMP2', 'N', 'N');

INSERT INTO OV_ACTIVITY (ROW_ID, CREATED, DESCRIPTION, START_DT, START_TM, DURATION, ALARM_FLG, OWNER_ID, REPEAT_FLG,
                         REPEAT_FREQ, REPEAT_END_DT, EXCLUDE_FLG, ACTIVITY_UID, END_TM) VALUES
  ('1-KS1', '1999-04-01 10:00:01', 'Daily at nine', '1999-05-10', '09:00:00', 60, 'N', '0-EMP1', 'Y', 'Daily', '1999-05-12',
   'N', NULL, NULL),
  ('1-KS2', '1999-04-01 10:00:02', 'Weekly early', '1999-05-05', '08:00:00', 15, 'N', '0-EMP1', 'Y', 'Weekly', NULL, 'N',
   NULL, NULL),
  ('1-KS3', '1999-04-01 10:00:03', 'Weekly lunch', '1999-05-03', '12:00:00', 45, 'Y', '0-EMP1', 'Y', 'Weekly', NULL, 'N',
   'uid-weekly-lunch', '12:45:00');

-- The lunch of 10 May is later and shorter.
INSERT INTO OV_ACTIVITY (ROW_ID, CREATED, DESCRIPTION, START_DT, START_TM, DURATION, OWNER_ID, REPEAT_FLG, REPEAT_FREQ,
                         REPEAT_END_DT, OVERRIDE_TYPE, SERIES_ID) VALUES
  ('1-KV1', '1999-04-02 10:00:01', 'Weekly lunch, late', '1999-05-10', '12:30:00', 20, '0-EMP1', 'Y', 'Weekly',
   '1999-05-10', 'UPDATE', '1-KS3');

COMMIT;
