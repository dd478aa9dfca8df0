-- wrk script: the game's find request for one level, signed with the secret.
-- FIND_BODY comes from run.sh (the form body with its digest).
wrk.method = "POST"
wrk.path = "/zarvel/find_time.php?"
wrk.body = os.getenv("FIND_BODY")
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
