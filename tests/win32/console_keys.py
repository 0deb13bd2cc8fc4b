#!/usr/bin/env python3
# Runs a command in a terminal of its own (a pseudo-terminal, which Wine takes
# for the program's console) and presses Ctrl-C in it after the given delays:
#   console_keys.py "DELAY[,DELAY...]" COMMAND [ARGUMENT...]
# Prints what the terminal showed, without its cursor and colour sequences, then
# "exit N" and the seconds from the first Ctrl-C to the end. Gives up after 60 s.
import os
import pty
import re
import select
import sys
import time

delays = [float(d) for d in sys.argv[1].split(",") if d]
pid, fd = pty.fork()
if pid == 0:
    os.execvp(sys.argv[2], sys.argv[2:])
shown = b""
start = time.time()
first_key = None
while time.time() - start < 60:
    if delays and time.time() - start >= delays[0]:
        os.write(fd, b"\x03")
        delays.pop(0)
        first_key = first_key or time.time()
    ready, _, _ = select.select([fd], [], [], 0.1)
    if ready:
        try:
            data = os.read(fd, 4096)
        except OSError:
            break
        if not data:
            break
        shown += data
_, status = os.waitpid(pid, 0)
text = re.sub(rb"\x1b\[[0-9?;]*[A-Za-z]", b"", shown).decode("utf-8", "replace")
print(text)
print("exit", os.waitstatus_to_exitcode(status))
print("after", round(time.time() - (first_key or time.time()), 1))
