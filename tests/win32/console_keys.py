#!/usr/bin/env python3
# Runs a command in a terminal of its own (a pseudo-terminal, which Wine takes
# for the program's console) and, once the terminal shows TEXT, presses Ctrl-C
# COUNT times, 50 ms apart:
#   console_keys.py TEXT COUNT COMMAND [ARGUMENT...]
# Prints what the terminal showed, without its cursor and colour sequences, then
# "exit N" and the seconds from the first Ctrl-C to the end. Gives up (and ends
# the command) after 90 s.
import os
import pty
import re
import select
import signal
import sys
import time

# Wine's console moves the cursor over spaces and line ends: compared without them.
def squeezed(data):
    plain = re.sub(rb"\x1b\[[0-9?;]*[A-Za-z]", b"", data)
    return re.sub(rb"[ \r\n]", b"", plain)


wanted = squeezed(sys.argv[1].encode())
keys = int(sys.argv[2])
pid, fd = pty.fork()
if pid == 0:
    os.execvp(sys.argv[3], sys.argv[3:])
shown = b""
start = time.time()
first_key = None
while time.time() - start < 90:
    if keys and wanted in squeezed(shown) and (first_key is None or time.time() - first_key >= 0.05):
        os.write(fd, b"\x03")
        keys -= 1
        first_key = first_key or time.time()
    ready, _, _ = select.select([fd], [], [], 0.05)
    if ready:
        try:
            data = os.read(fd, 4096)
        except OSError:
            break
        if not data:
            break
        shown += data
else:
    os.kill(pid, signal.SIGKILL)
_, status = os.waitpid(pid, 0)
print(squeezed(shown).decode("utf-8", "replace"))
print("exit", os.waitstatus_to_exitcode(status))
print("after", round(time.time() - (first_key or time.time()), 1))
