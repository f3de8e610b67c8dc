"""Shared by the test servers: a server started by a test ends when that test is gone."""

import os
import threading
import time


def end_with_parent():
    """Ends this process once the program that started it is gone: a test that aborted never
    stops its server, and the server would keep the test runner's output open."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
