-- When each refresh token was spent: one presented again shortly after (two refreshes at once, or a
-- retry whose reply was lost) is answered with the session's live token instead of ending the session.
alter table auth.refresh_tokens add column revoked_at timestamptz;
