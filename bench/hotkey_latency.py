#!/usr/bin/env python3
"""Ctrl+F12 to file closed, against `lentevisor-cli convert` of the same picture.

Run by bench/hotkey-latency.sh on a display of its own; see there.
    hotkey_latency.py LENTEVISOR LENTEVISOR_CLI WORK_DIR PRESSES

One process times both sides. For each format of the table it starts a copy of
the window program (frame mode, post-capture dialog off, the window over the
whole screen), sends Ctrl+F12 through XTEST and waits, through inotify, for the
capture's file to be closed after writing; then it runs `lentevisor-cli
convert` on the first capture turned into a PPM (read once before, so that it
is in the page cache) and waits for it to end. Medians of PRESSES runs a side;
the window program's CPU time and minor page faults per capture come from
/proc.
"""
import ctypes
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import time

# One line a format: the label, the window's settings name of the format, the
# file extension and what makes convert write the file as the window does
# (JPEG quality 80 and the first GIF palette are the window's defaults).
FORMATS = [
    ("JPG", "JPG", "jpg", ["--quality", "80"]),
    ("GIF", "GIF", "gif", ["--palette", "0"]),
    ("BMP", "BMP", "bmp", []),
    ("PNG", "PNG", "png", []),
]

# The window's outer size that makes its hole 1912x1017.
WINDOW = {"left": 0, "top": 0, "width": 1920, "height": 1080}

IN_CLOSE_WRITE = 0x8
XK_CONTROL_L = 0xFFE3
XK_F12 = 0xFFC9


class Keyboard:
    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the display")
        self.ctrl = self.x11.XKeysymToKeycode(self.display, XK_CONTROL_L)
        self.f12 = self.x11.XKeysymToKeycode(self.display, XK_F12)

    def ctrl_f12(self):
        for code, down in ((self.ctrl, 1), (self.f12, 1), (self.f12, 0), (self.ctrl, 0)):
            self.xtst.XTestFakeKeyEvent(self.display, code, down, 0)
        self.x11.XFlush(self.display)


class ClosedFiles:
    """Names of files closed after writing in one folder, through inotify."""

    def __init__(self, folder):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, folder.encode(), IN_CLOSE_WRITE) < 0:
            sys.exit("inotify: " + os.strerror(ctypes.get_errno()))

    def wait(self, suffix, timeout=10.0):
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                sys.exit(f"no {suffix} file was written")
            data = os.read(self.fd, 65536)
            at = 0
            while at < len(data):
                _, _, _, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16 : at + 16 + length].rstrip(b"\0").decode()
                at += 16 + length
                if name.endswith(suffix):
                    return name


def proc_cpu_and_faults(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks, int(fields[7])  # utime + stime, minflt


def start_window(program, folder, setting):
    os.makedirs(folder, exist_ok=True)
    here = os.path.join(folder, "program")
    os.makedirs(here, exist_ok=True)
    copy = os.path.join(here, "lentevisor")
    shutil.copy(program, copy)
    out = os.path.join(folder, "out")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(here, "Lentevisor.ini"), "w") as ini:
        ini.write("[General]\n")
        for key, value in WINDOW.items():
            ini.write(f"{key}={value}\n")
        ini.write(f"FirstRun=0\nUltimoFormato={setting}\nCheckNoMostrarMsgGuardada=1\ncarpetaCapturas={out}/\n")
    process = subprocess.Popen([copy], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return process, out


def main():
    program, cli, work, presses = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    keyboard = Keyboard()
    captures = []
    rows = []
    for label, setting, ext, convert_args in FORMATS:
        folder = os.path.join(work, label)
        process, out = start_window(program, folder, setting)
        try:
            closed = ClosedFiles(out)
            time.sleep(3)  # the window maps, reads its settings, takes the hot key
            first = None
            times = []
            for i in range(presses + 3):  # three to warm up
                if i == 3:
                    cpu0, faults0 = proc_cpu_and_faults(process.pid)
                start = time.perf_counter()
                keyboard.ctrl_f12()
                name = closed.wait("." + ext)
                took = time.perf_counter() - start
                if i >= 3:
                    times.append(took)
                path = os.path.join(out, name)
                if first is None:
                    first = os.path.join(folder, "first." + ext)
                    shutil.copy(path, first)
                os.unlink(path)
                time.sleep(0.15)  # the window comes back and settles between presses
            cpu1, faults1 = proc_cpu_and_faults(process.pid)
        finally:
            process.terminate()
            process.wait()
        captures.append((label, ext, convert_args, folder, first, times, (cpu1 - cpu0) / presses, (faults1 - faults0) / presses))

    # The picture as a PPM in the page cache, from a capture that keeps every
    # pixel (BMP or PNG): the same pixels each format's captures were made of.
    lossless = next(first for _, ext, _, _, first, *_ in captures if ext in ("bmp", "png"))
    ppm = os.path.join(work, "picture.ppm")
    subprocess.run(["convert", lossless, ppm], check=True)
    size = subprocess.run(["identify", "-format", "%wx%h", ppm], check=True, capture_output=True, text=True).stdout
    for label, ext, convert_args, folder, first, times, cpu, faults in captures:
        open(ppm, "rb").read()
        target = os.path.join(folder, "converted." + ext)
        conv = []
        for i in range(presses + 3):
            start = time.perf_counter()
            subprocess.run([cli, "convert", ppm, target, *convert_args], check=True)
            took = time.perf_counter() - start
            if i >= 3:
                conv.append(took)
        hot = statistics.median(times) * 1e3
        ref = statistics.median(conv) * 1e3
        rows.append((label, size, hot, ref, cpu * 1e3, faults))
    print(f"| format | picture | Ctrl+F12 -> file closed, median | convert, median | ratio | app CPU per capture | page faults per capture |")
    print("|---|---|---|---|---|---|---|")
    for label, size, hot, ref, cpu, faults in rows:
        print(f"| {label} | {size} | {hot:.1f} ms | {ref:.1f} ms | {hot / ref:.2f}x | {cpu:.0f} ms | {faults:.0f} |")


if __name__ == "__main__":
    main()
