ALTER TABLE Mail_Info ADD COLUMN Mail_Info_MailList text;
