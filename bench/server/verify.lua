-- wrk script: the game's add request with a run, read from the file that
-- verify.sh wrote (SUBMIT_BODY_FILE).
local file = assert(io.open(os.getenv("SUBMIT_BODY_FILE"), "rb"))
wrk.method = "POST"
wrk.path = "/zarvel/add_time.php?"
wrk.body = file:read("*a")
file:close()
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
