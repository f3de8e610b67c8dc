-- The date to pay by that a "předžalobní výzva" gives, kept with the reminder.
ALTER TABLE upominky
  ADD COLUMN IF NOT EXISTS LHUTA DATE NULL DEFAULT NULL AFTER ADRESY;
