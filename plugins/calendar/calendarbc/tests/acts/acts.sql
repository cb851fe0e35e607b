-- Rows of the calendar components' fixture, loaded after the sample's. The tests' clock stands at
-- Tuesday 4 May 1999, 12:00:00; the dates are stored as ISO text.
BEGIN TRANSACTION;

-- The display value of the status whose code is "Done" differs from its code.
UPDATE O_LST_OF_VAL SET VAL = 'Completed' WHERE TYPE = 'EVENT_STATUS' AND NAME = 'Done';

-- Plain appointments around the clock's day, and one without a start date.
INSERT INTO OV_ACTIVITY (ROW_ID, DESCRIPTION, START_DT, START_TM, DURATION, ALARM_FLG, OWNER_ID, REPEAT_FLG,
                         REPEAT_FREQ, REPEAT_END_DT, EXCLUDE_FLG, STATUS) VALUES
  ('1-CA01', 'Today at nine', '1999-05-04', '09:00:00', 30, 'N', '0-EMP1', 'N', NULL, NULL, 'N', 'Not Started'),
  ('1-CA02', 'Today at three', '1999-05-04', '15:00:00', 30, 'N', '0-EMP1', 'N', NULL, NULL, 'N', 'Not Started'),
  ('1-CA03', 'Tomorrow at ten', '1999-05-05', '10:00:00', 60, 'N', '0-EMP1', 'N', NULL, NULL, 'N', 'Not Started'),
  ('1-CA04', 'Yesterday at ten', '1999-05-03', '10:00:00', 60, 'N', '0-EMP1', NULL, NULL, NULL, NULL, 'In Progress'),
  ('1-CA05', 'Undated', NULL, '10:00:00', 60, 'N', '0-EMP1', 'N', NULL, NULL, 'N', 'Not Started'),
  ('1-CA06', 'Today all day', '1999-05-04', NULL, NULL, 'N', '0-EMP1', 'N', NULL, NULL, 'N', 'Not Started'),
  ('1-CA07', 'Tomorrow with alarm', '1999-05-05', '11:00:00', 30, 'Y', '0-EMP1', 'N', NULL, NULL, 'N', 'Not Started'),
  ('1-CA08', 'Today all day excluded', '1999-05-04', NULL, NULL, 'N', '0-EMP1', 'N', NULL, NULL, 'Y', 'Not Started'),
  ('1-CA09', 'Tomorrow all day', '1999-05-05', NULL, NULL, 'N', '0-EMP1', NULL, NULL, NULL, NULL, 'Not Started'),
  ('1-CA10', 'Tomorrow, to repeat until June', '1999-05-05', '10:00:00', 60, 'N', '0-EMP1', 'N', NULL, '1999-06-30', 'N',
   'Not Started'),
  ('1-CA11', 'Today at two excluded', '1999-05-04', '14:00:00', NULL, 'N', '0-EMP1', 'N', NULL, NULL, 'Y', 'Not Started'),
  ('1-CA12', 'Today at noon', '1999-05-04', '12:00:00', 30, 'N', '0-EMP1', 'N', NULL, NULL, 'N', 'Not Started');

-- Repeating appointments (series) starting in the past, with their ends around the clock's day.
INSERT INTO OV_ACTIVITY (ROW_ID, DESCRIPTION, START_DT, START_TM, DURATION, ALARM_FLG, OWNER_ID, REPEAT_FLG,
                         REPEAT_FREQ, REPEAT_END_DT, EXCLUDE_FLG, STATUS) VALUES
  ('1-CS01', 'Series ending tomorrow', '1999-04-06', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Weekly', '1999-05-05', 'N', NULL),
  ('1-CS02', 'Series ending today', '1999-04-27', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Daily', '1999-05-04', 'N', NULL),
  ('1-CS03', 'Series without end', '1999-04-20', '09:00:00', 30, 'N', '0-EMP1', 'Y', 'Weekly', NULL, 'N', NULL),
  ('1-CS04', 'Series ending today later', '1999-04-27', '16:00:00', 30, 'N', '0-EMP1', 'Y', 'Daily', '1999-05-04', 'N', NULL),
  ('1-CS05', 'Series ending yesterday', '1999-04-06', '16:00:00', 30, 'N', '0-EMP1', 'Y', 'Weekly', '1999-05-03', 'N', NULL),
  ('1-CS06', 'Series all day ending today', '1999-04-27', NULL, NULL, 'N', '0-EMP1', 'Y', 'Daily', '1999-05-04', 'N', NULL),
  ('1-CS07', 'Series all day today', '1999-05-04', NULL, NULL, 'N', '0-EMP1', 'Y', 'Daily', '1999-05-10', 'N', NULL),
  ('1-CS08', 'Series with alarm', '1999-05-05', '09:00:00', 30, 'Y', '0-EMP1', 'Y', 'Weekly', NULL, 'N', NULL),
  ('1-CS09', 'Series ending today at noon', '1999-04-27', '12:00:00', 30, 'N', '0-EMP1', 'Y', 'Daily', '1999-05-04', 'N',
   NULL);

-- An override record that removes one occurrence of a series.
INSERT INTO OV_ACTIVITY (ROW_ID, DESCRIPTION, START_DT, START_TM, DURATION, OWNER_ID, REPEAT_FLG, REPEAT_FREQ,
                         REPEAT_END_DT, OVERRIDE_TYPE, SERIES_ID) VALUES
  ('1-CO01', 'Series ending tomorrow, not on 13 April', '1999-04-13', '09:00:00', 30, '0-EMP1', 'Y', 'Weekly',
   '1999-04-13', 'DELETE', '1-CS01');

COMMIT;
