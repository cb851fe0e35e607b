-- Rows of the repeating-appointment tests, loaded after the sample's: series and override records
-- of the sample's user, each made at its own moment (series before their overrides, so read
-- before them). The sample's own series are left out, so that every occurrence is one of these.
BEGIN TRANSACTION;

DELETE FROM OV_ACTIVITY WHERE REPEAT_FLG = 'Y' AND ROW_ID LIKE '0-%';

-- The yearly frequency's value shown differs from its code, so "Yearly" itself is no value of the
-- list: it is taken for the text shown.
UPDATE O_LST_OF_VAL SET VAL = 'Annually' WHERE TYPE = 'REPEAT_FREQUENCY' AND NAME = 'Yearly';

INSERT INTO OV_ACTIVITY (ROW_ID, CREATED, DESCRIPTION, START_DT, START_TM, DURATION, ALARM_FLG, OWNER_ID, REPEAT_FLG,
                         REPEAT_FREQ, REPEAT_END_DT, EXCLUDE_FLG) VALUES
  -- Expansion.
  ('1-RD1', '1999-04-01 08:00:01', 'Daily to the tenth', '1999-05-01', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Daily',
   '1999-05-10', 'N'),
  ('1-RD2', '1999-04-01 08:00:02', 'Daily to the sixth', '1999-05-01', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Daily',
   '1999-05-06', 'N'),
  ('1-RW1', '1999-04-01 08:00:03', 'Weekly from a Wednesday', '1999-05-05', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Weekly',
   NULL, 'N'),
  ('1-RL1', '1999-04-01 08:00:04', 'Weekly in small letters', '1999-05-03', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'weekly',
   NULL, 'N'),
  ('1-RM1', '1999-04-01 08:00:05', 'Monthly from the 31st', '1999-01-31', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Monthly',
   NULL, 'N'),
  ('1-RM2', '1999-04-01 08:00:06', 'Monthly from the 31st, leap year', '2000-01-31', '09:00:00', 30, 'N', '0-EMP1', 'Y',
   'Monthly', NULL, 'N'),
  ('1-RQ1', '1999-04-01 08:00:07', 'Every three months', '1999-01-31', '09:00:00', 30, 'N', '0-EMP1', 'Y',
   'Every 3 Months', NULL, 'N'),
  ('1-RE1', '1999-04-01 08:00:08', 'Ended in April', '1999-04-01', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Daily',
   '1999-04-20', 'N'),
  ('1-RS1', '1999-04-01 08:00:09', 'Starts in June', '1999-06-01', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Daily', NULL, 'N'),
  ('1-RF1', '1999-04-01 08:00:10', 'Unknown frequency', '1999-05-01', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Fortnightly',
   NULL, 'N'),
  ('1-RA1', '1999-04-01 08:00:11', 'Annually', '1998-05-06', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Annually', NULL, 'N'),
  ('1-RY1', '1999-04-01 08:00:12', 'Leap day', '2000-02-29', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Yearly', NULL, 'N'),
  ('1-RX1', '1999-04-01 08:00:13', 'Excluded series', '1999-05-01', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Daily', NULL, 'Y'),
  ('1-RN1', '1999-04-01 08:00:14', 'Another owner', '1999-05-01', '09:00:00', 30, 'N', '0-EMP2', 'Y', 'Daily', NULL, 'N'),
  -- Overrides of weekly series from Wednesday 5 May, beside a daily one at 08:30.
  ('1-RO1', '1999-04-01 08:00:20', 'Weekly planning', '1999-05-05', '09:00:00', 60, 'N', '0-EMP1', 'Y', 'Weekly', NULL,
   'N'),
  ('1-RO2', '1999-04-01 08:00:21', 'Weekly review', '1999-05-05', '09:30:00', 60, 'N', '0-EMP1', 'Y', 'Weekly', NULL, 'N'),
  ('1-RP1', '1999-04-01 08:00:22', 'Daily check', '1999-05-05', '08:30:00', 30, 'N', '0-EMP1', 'Y', 'Daily', '1999-06-02',
   'N'),
  -- Order and ids: three series at the same time on 1 July, and one with the id of the example.
  ('1-RT1', '1999-04-01 08:00:30', 'An hour, made first', '1999-07-01', '10:00:00', 60, 'N', '0-EMP1', 'Y', 'Daily',
   '1999-07-01', 'N'),
  ('1-RT2', '1999-04-01 08:00:31', 'Half an hour', '1999-07-01', '10:00:00', 30, 'N', '0-EMP1', 'Y', 'Daily', '1999-07-01',
   'N'),
  ('1-RT3', '1999-04-01 08:00:32', 'An hour, made next', '1999-07-01', '10:00:00', 60, 'N', '0-EMP1', 'Y', 'Daily',
   '1999-07-01', 'N'),
  ('1-RT4', '1999-04-01 08:00:33', 'All day', '1999-07-01', NULL, NULL, 'N', '0-EMP1', 'Y', 'Daily', '1999-07-01', 'N'),
  ('1-2X7', '1999-04-01 08:00:34', 'The example', '1999-05-04', '11:00:00', 30, 'N', '0-EMP1', 'Y', 'Daily', '1999-05-04',
   'N'),
  -- The alarm filter: weekly from Wednesday 4 August, one with an alarm.
  ('1-RK1', '1999-04-01 08:00:40', 'With alarm', '1999-08-04', '09:00:00', 30, 'Y', '0-EMP1', 'Y', 'Weekly', NULL, 'N'),
  ('1-RK2', '1999-04-01 08:00:41', 'Without alarm', '1999-08-04', '10:00:00', 30, 'N', '0-EMP1', 'Y', 'Weekly', NULL, 'N');

INSERT INTO OV_ACTIVITY (ROW_ID, CREATED, DESCRIPTION, START_DT, START_TM, DURATION, ALARM_FLG, OWNER_ID, REPEAT_FLG,
                         REPEAT_FREQ, REPEAT_END_DT, OVERRIDE_TYPE, SERIES_ID) VALUES
  ('1-RV1', '1999-04-02 08:00:01', 'Not on the 12th', '1999-05-12', '09:00:00', 60, 'N', '0-EMP1', 'Y', 'Weekly',
   '1999-05-12', 'DELETE', '1-RO1'),
  ('1-RV2', '1999-04-02 08:00:02', 'Not on the 19th', '1999-05-19', '09:30:00', 60, 'N', '0-EMP1', 'Y', 'Weekly',
   '1999-05-19', 'NDELETE', '1-RO2'),
  ('1-RV3', '1999-04-02 08:00:03', 'Weekly planning, early', '1999-05-26', '08:00:00', 30, 'N', '0-EMP1', 'Y', 'Weekly',
   '1999-05-26', 'UPDATE', '1-RO1'),
  ('1-RV4', '1999-04-02 08:00:04', 'Weekly review, short', '1999-05-26', '10:00:00', 15, 'N', '0-EMP1', 'Y', 'Weekly',
   '1999-05-26', 'NUPDATE', '1-RO2'),
  ('1-RV5', '1999-04-02 08:00:05', 'On a Thursday', '1999-05-13', '09:00:00', 60, 'N', '0-EMP1', 'Y', 'Weekly',
   '1999-05-13', 'DELETE', '1-RO1'),
  ('1-RV6', '1999-04-02 08:00:06', 'Of no series', '1999-06-02', '09:00:00', 60, 'N', '0-EMP1', 'Y', 'Weekly',
   '1999-06-02', 'DELETE', NULL),
  ('1-RV7', '1999-04-02 08:00:07', 'A series of its own', '1999-06-02', '12:00:00', 60, 'N', '0-EMP1', 'Y', 'Weekly',
   '1999-06-02', 'MOVE', '1-RO1'),
  ('1-RV8', '1999-04-02 08:00:08', 'Not on the 11th', '1999-08-11', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Weekly',
   '1999-08-11', 'DELETE', '1-RK1');

COMMIT;
