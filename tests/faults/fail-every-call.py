#!/usr/bin/env python3
"""Fails every call the console tool makes, one at a time, and checks that
nothing is lost or left behind:

    fail-every-call.py PRELOAD PROGRAM io|memory|kill [LEFT,...]

PRELOAD is the library built from FailingCalls.c, after the sanitizers'
runtime where the tool has one (as LD_PRELOAD takes them, ":" between).
LEFT names functions that never fail: those the sanitizers' runtime calls for
its own checks. For each scenario the tool
first runs unfaulted, which counts its calls; then once for every function
and every N up to that function's count (a spread of N, the first and the
last among them, where the count is large) with the N-th call failing: with
EIO, ENOSPC and EINTR for the I/O calls ("io"), with ENOMEM for the
allocations ("memory"), or killed by SIGKILL there ("kill", each run followed
by an unfaulted one). After each run:

- the inputs hold their bytes;
- each output holds its earlier bytes or its correct new ones, and a file
  under its name that a "*" line calls failed holds no new bytes;
- hard links to an earlier output are still one file;
- the folder and TMPDIR hold no new file (after a kill: at most one
  temporary, which the next run of the same output removes);
- exit status 0 only when every output is right, otherwise a "*" line that
  names each output that is not (or the input it comes from), and never a
  death by a signal other than the one sent, a usage error or a hang.
"""
import array
import concurrent.futures
import errno
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile

SENTENCES = [b"$GPGGA,1*4B", b"$GNRMC,X*21", b"$BDGSV,1,1*44"]
# Sentences among noise, a line without checksum, a wrong one and bytes that
# are not printable, so that the account and the rejects have each kind.
INPUT = (SENTENCES[0] + b"\r\nnoise $GPGGA,2\n" + SENTENCES[1] + b"\n\x01\xb5b\x05 $GPGGA,1*4C\n" + SENTENCES[2] +
         b"\n")
OUTPUT = b"".join(sentence + b"\r\n" for sentence in SENTENCES)
EARLIER_SHORT = b"earlier\r\n"
EARLIER_LONG = b"an earlier output, longer than the new one\r\n" * 8

ALLOCATIONS = {"malloc", "calloc", "realloc", "aligned_alloc", "posix_memalign"}
IO_ERRORS = [errno.EIO, errno.ENOSPC, errno.EINTR]
SPREAD = 40  # Ns tried of a function called more often
TIMEOUT = 30  # seconds before a run counts as hung

FS_IOC_GETFLAGS = 0x80086601
FS_IOC_SETFLAGS = 0x40086602
FS_IMMUTABLE_FL = 0x10


def set_immutable(path, on):
    """Makes a folder take no new file, also for root; False where the file
    system cannot."""
    descriptor = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        flags = array.array("i", [0])
        fcntl.ioctl(descriptor, FS_IOC_GETFLAGS, flags, True)
        flags[0] = flags[0] | FS_IMMUTABLE_FL if on else flags[0] & ~FS_IMMUTABLE_FL
        fcntl.ioctl(descriptor, FS_IOC_SETFLAGS, flags, True)
        return True
    except OSError:
        return False
    finally:
        os.close(descriptor)


class Output:
    """A file the run may write: its path in the work folder, the input it
    comes from, its bytes before the run (None: none), the bytes the run is
    to give it, and whether it is to be whole or not there (the rejects are
    written as they come)."""

    def __init__(self, path, source, earlier, new, links=(), whole=True):
        self.path, self.source, self.earlier, self.new, self.links = path, source, earlier, new, links
        self.whole = whole

    def names(self):
        """What a "*" line that tells of this output names: the output, or
        what it comes from (the rejects: every input and output)."""
        sources = self.source if isinstance(self.source, list) else [self.source]
        return [os.path.basename(path) for path in [self.path] + sources]


class Scenario:
    def __init__(self, name, arguments, inputs, outputs, stdin=None, read_only=False, locked_folder=False,
                 torn_by_kill=False):
        self.name, self.arguments, self.inputs, self.outputs = name, arguments, inputs, outputs
        self.stdin, self.read_only, self.locked_folder, self.torn_by_kill = stdin, read_only, locked_folder, torn_by_kill

    def prepare(self, work):
        os.makedirs(os.path.join(work, "out"))
        os.makedirs(os.path.join(work, "other"))
        for name in self.inputs:
            write(os.path.join(work, name), INPUT)
        for output in self.outputs:
            if output.earlier is None or output.path == "-":
                continue
            path = os.path.join(work, output.path)
            write(path, output.earlier)
            for link in output.links:
                os.link(path, os.path.join(work, link))
            if self.read_only:
                os.chmod(path, 0o444)
        if self.locked_folder and not lock(work):
            return False
        return True

    def release(self, work):
        if self.locked_folder:
            unlock(work)


def lock(work):
    if os.geteuid() == 0:
        return set_immutable(work, True)
    os.chmod(work, 0o555)
    return True


def unlock(work):
    if os.geteuid() == 0:
        set_immutable(work, False)
    else:
        os.chmod(work, 0o755)


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def read(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except FileNotFoundError:
        return None


def listing(folder):
    names = set()
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            names.add(os.path.relpath(os.path.join(root, name), folder))
    return names


SCENARIOS = [
    Scenario("new output", ["in.nmea"], ["in.nmea"], [Output("in_T.nmea", "in.nmea", None, OUTPUT)]),
    Scenario("replaced output", ["in.nmea"], ["in.nmea"], [Output("in_T.nmea", "in.nmea", EARLIER_SHORT, OUTPUT)]),
    Scenario("written over in a folder that takes no new file", ["in.nmea"], ["in.nmea"],
             [Output("in_T.nmea", "in.nmea", EARLIER_LONG, OUTPUT)], locked_folder=True, torn_by_kill=True),
    Scenario("hard-linked earlier output growing", ["in.nmea"], ["in.nmea"],
             [Output("in_T.nmea", "in.nmea", EARLIER_SHORT, OUTPUT, links=["other/linked.nmea"])],
             torn_by_kill=True),
    Scenario("hard-linked earlier output shrinking", ["in.nmea"], ["in.nmea"],
             [Output("in_T.nmea", "in.nmea", EARLIER_LONG, OUTPUT, links=["other/linked.nmea"])],
             torn_by_kill=True),
    Scenario("read-only earlier output", ["in.nmea"], ["in.nmea"],
             [Output("in_T.nmea", "in.nmea", EARLIER_SHORT, OUTPUT)], read_only=True),
    Scenario("standard input from a pipe", ["-"], [], [Output("-", "standard", None, OUTPUT)], stdin=INPUT,
             torn_by_kill=True),
    Scenario("-o with three inputs", ["-o", "out", "a.nmea", "b.nmea", "c.nmea"], ["a.nmea", "b.nmea", "c.nmea"], [
        Output("out/a_T.nmea", "a.nmea", None, OUTPUT),
        Output("out/b_T.nmea", "b.nmea", EARLIER_SHORT, OUTPUT),
        Output("out/c_T.nmea", "c.nmea", None, OUTPUT)
    ]),
    # The rejects' bytes are those of the unfaulted run.
    Scenario("the account with a rejects file", ["--stats", "--rejects", "rejects.txt", "in.nmea"], ["in.nmea"],
             [Output("in_T.nmea", "in.nmea", None, OUTPUT),
              Output("rejects.txt", ["in.nmea", "in_T.nmea"], None, None, whole=False)], torn_by_kill=True),
]


class Runner:
    def __init__(self, preload, program, root):
        self.preload, self.program, self.root = preload, program, root

    def run(self, scenario, fault=None, counts=None, keep=None):
        """Runs the tool once in a fresh work folder; returns (work, result,
        report, stdout), or None when the scenario cannot be made here."""
        place = keep or tempfile.mkdtemp(dir=self.root)
        work, tmp = os.path.join(place, "work"), os.path.join(place, "tmp")
        if not keep:
            os.makedirs(work)
            os.makedirs(tmp)
            if not scenario.prepare(work):
                scenario.release(work)
                return None
        environment = dict(os.environ, TMPDIR=tmp, LC_ALL="C")
        environment.pop("VANTREL_FAULT", None)
        if fault or counts:
            environment["LD_PRELOAD"] = self.preload
        if fault:
            environment["VANTREL_FAULT"] = fault
            environment["VANTREL_FAULT_MADE"] = os.path.join(place, "made")
        if counts:
            environment["VANTREL_FAULT_COUNTS"] = counts
        filtering = scenario.stdin is not None
        try:
            result = subprocess.run([self.program] + scenario.arguments, cwd=work, env=environment,
                                    input=scenario.stdin if filtering else b"",
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE if filtering else subprocess.STDOUT,
                                    timeout=TIMEOUT)
            code = result.returncode
            report = result.stderr if filtering else result.stdout
            stdout = result.stdout if filtering else None
        except subprocess.TimeoutExpired:
            code, report, stdout = "hung", b"", None
        return place, code, report.decode("utf-8", "replace").splitlines(), stdout

    def clean(self, place, scenario):
        scenario.release(os.path.join(place, "work"))
        shutil.rmtree(place, ignore_errors=True)


def expected_bytes(output, reference):
    return reference.get(output.path, output.new)


def check(scenario, place, code, report, stdout, reference, killed=False):
    """The faults of one run, as lines."""
    work, tmp = os.path.join(place, "work"), os.path.join(place, "tmp")
    faults = []
    # A failing write of the report itself may lose the line that tells.
    made = read(os.path.join(place, "made"))
    report_streams = {b"2\n"} if scenario.stdin is not None else {b"1\n", b"2\n"}
    report_lost = made in report_streams
    if code == "hung":
        return ["no end within %d s" % TIMEOUT]
    if killed:
        if code != -signal.SIGKILL:
            faults.append("ended with %s, not killed" % code)
    elif code < 0:
        faults.append("killed by signal %d" % -code)
    elif code == 2:
        faults.append("exit status 2, a usage error")
    for name in scenario.inputs:
        if read(os.path.join(work, name)) != INPUT:
            faults.append("input %s changed" % name)
    failed_lines = [line for line in report if line.startswith("* ")]
    # A run stopped before its first file says so on a line of its own: a
    # refused command line, an output folder or rejects file it cannot use,
    # or a memory failure that no file's name goes with.
    refused = not any(line.startswith(("File open: ", "Completed: ")) for line in report) and any(
        line.startswith("vantrel-cli: ") or line.startswith("* ") for line in report)
    all_right = True
    for output in scenario.outputs:
        new = expected_bytes(output, reference)
        now = stdout if output.path == "-" else read(os.path.join(work, output.path))
        right = now == new
        all_right = all_right and right
        named = [line for line in failed_lines if any(name in line for name in output.names())]
        # A failure after the file was reported complete (its account, say)
        # does not take the output back.
        completed = any(
            line.startswith("Completed: ") and os.path.basename(output.path) in line for line in report)
        if output.path != "-" and output.whole:
            torn = killed and scenario.torn_by_kill
            if now not in (output.earlier, new) and not torn:
                faults.append("%s holds neither its earlier nor its new bytes: %r" % (output.path, now))
            if scenario.read_only and now != output.earlier:
                faults.append("read-only %s was written" % output.path)
            if named and not completed and now == new and output.earlier != new and not killed:
                faults.append("%s holds its new bytes, reported failed: %s" % (output.path, named[0]))
            for link in output.links:
                if not os.path.samefile(os.path.join(work, output.path), os.path.join(work, link)):
                    faults.append("%s is no longer one file with %s" % (output.path, link))
        if not killed and not right and not named and not refused and not report_lost:
            faults.append("%s is not right and no \"*\" line names it" % output.path)
        if refused and now != output.earlier and output.path != "-" and output.whole and not killed:
            faults.append("%s changed in a run refused at its start" % output.path)
    if not killed and code == 0 and not all_right:
        faults.append("exit status 0 with an output that is not right")
    if scenario.read_only and not killed and code == 0:
        faults.append("exit status 0 with a read-only earlier output")
    expected_names = set(scenario_names(scenario))
    left = listing(work) - expected_names
    temporaries = [name for name in left if os.path.basename(name).startswith(".vantrel-")]
    if killed and len(temporaries) <= 1:
        left -= set(temporaries)
    if left:
        faults.append("new files in the folder: %s" % sorted(left))
    if os.listdir(tmp):
        faults.append("new files in TMPDIR: %s" % sorted(os.listdir(tmp)))
    return faults


def scenario_names(scenario):
    names = {"out", "other"} | set(scenario.inputs)
    for output in scenario.outputs:
        if output.path != "-":
            names.add(output.path)
            names.update(output.links)
    return names


def spread(count):
    if count <= SPREAD:
        return list(range(1, count + 1))
    return sorted({1 + (count - 1) * step // (SPREAD - 1) for step in range(SPREAD)})


def faults_to_make(mode, counts, left):
    for name, count in sorted(counts.items()):
        if name in left:
            continue
        allocation = name in ALLOCATIONS or name == "pthread_create"
        if mode == "memory" and allocation:
            errors = [errno.EAGAIN if name == "pthread_create" else errno.ENOMEM]
        elif mode == "io" and not allocation:
            errors = IO_ERRORS
        elif mode == "kill" and not allocation:
            errors = ["kill"]
        else:
            continue
        for number in spread(count):
            for error in errors:
                yield "%s:%d:%s" % (name, number, error)


def baseline(runner, scenario):
    """The unfaulted run: the counts of its calls and the bytes of the
    outputs that the scenario does not fix; None where the scenario cannot be
    made here."""
    counts_path = os.path.join(runner.root, "counts-%d" % SCENARIOS.index(scenario))
    ran = runner.run(scenario, counts=counts_path)
    if ran is None:
        return None
    place, code, report, stdout = ran
    reference = {}
    for output in scenario.outputs:
        if output.new is None:
            reference[output.path] = read(os.path.join(place, "work", output.path))
    faults = check(scenario, place, code, report, stdout, reference)
    if (code != 0) != scenario.read_only:
        faults.append("exit status %s unfaulted" % code)
    runner.clean(place, scenario)
    if faults:
        raise SystemExit("%s: the unfaulted run fails: %s\n%s" % (scenario.name, faults, "\n".join(report)))
    if not os.path.exists(counts_path):
        raise SystemExit("%s: the preloaded library counted nothing" % scenario.name)
    with open(counts_path) as file:
        counts = {name: int(count) for name, count in (line.split() for line in file)}
    return counts, reference


def faulted(runner, scenario, reference, fault, mode):
    ran = runner.run(scenario, fault=fault)
    place, code, report, stdout = ran
    faults = check(scenario, place, code, report, stdout, reference, killed=mode == "kill" and code != 0)
    if mode == "kill" and not faults:
        # The next run of the same outputs, unfaulted, is whole and clean.
        place, code, report, stdout = runner.run(scenario, keep=place)
        faults = ["after the kill, the next run: " + fault for fault in check(scenario, place, code, report, stdout,
                                                                              reference)]
        if code != 0 and not scenario.read_only:
            faults.append("after the kill, the next run ends with %s" % code)
    met = os.path.exists(os.path.join(place, "made"))
    runner.clean(place, scenario)
    if not faults:
        return met, None
    return met, "%s, %s: %s\n    %s" % (scenario.name, fault, "; ".join(faults), "\n    ".join(report[-6:]))


def main():
    preload = ":".join(os.path.abspath(library) for library in sys.argv[1].split(":"))
    program, mode = os.path.abspath(sys.argv[2]), sys.argv[3]
    left = set(sys.argv[4].split(",")) if len(sys.argv) > 4 else set()
    jobs = 3
    root = tempfile.mkdtemp(prefix="fail-every-call-")
    try:
        runner = Runner(preload, program, root)
        work = []
        for scenario in SCENARIOS:
            made = baseline(runner, scenario)
            if made is None:
                print("not run here: %s (no folder that refuses new files for this user)" % scenario.name)
                continue
            counts, reference = made
            work += [(scenario, reference, fault) for fault in faults_to_make(mode, counts, left)]
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            results = list(pool.map(lambda item: faulted(runner, *item, mode), work))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    found = [fault for met, fault in results if fault]
    met = sum(1 for met, fault in results if met)
    # A call counted once may not come again in a run whose threads meet
    # otherwise: such a run goes unfaulted, and its checks hold all the same.
    print("%d runs with one %s fault each, over %d scenarios; %d met their fault" % (len(work), mode, len(SCENARIOS),
                                                                                  met))
    for fault in found:
        print(fault)
    if found:
        print("%d of them failed" % len(found))
        return 1
    if met == 0:
        print("no run met its fault: the calls were not counted")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
