#!/usr/bin/env python3
"""Refuses a repository write made from presentation code.

A user action that writes is a job of the session (features/*/application): it runs its steps, and the
reads that show the change, to their end whatever happens to the page that started it. Pages, dialogs and
widgets only start jobs and watch them. This check finds, in presentation code, a call of a repository's
writing method and the inline "write, then read again" idiom (followedBy), and names each.

A repository's method writes when its name says so (save…, delete…, …) or when its body sends an insert,
an update, an upsert, a delete, an upload or a removal.

Usage: check_presentation_writes.py <app folder>   (exit status 1 when something is refused)
"""

import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "source_text"))
from cpp_text import blank_comments  # noqa: E402

WRITE_VERBS = (
    "save", "update", "delete", "insert", "create", "remove", "upsert", "set", "add", "mark", "send", "approve",
    "reject", "assign", "unassign", "purchase", "buy", "release", "reopen", "upload", "toggle", "cancel", "complete",
    "deactivate", "activate", "reset", "rename", "move", "clear", "archive", "import", "confirm", "submit", "request",
    "hangup", "hang", "record", "restore", "change", "edit", "write", "store", "put", "post", "apply", "pay",
    "resubmit", "block", "unblock", "enable", "disable", "lock", "unlock", "close", "open", "start", "stop", "end",
    "clock", "transfer", "forward", "retry", "generate", "invite", "provision", "revoke", "grant", "review",
    "schedule", "reschedule", "correct", "duplicate", "merge", "link", "unlink", "attach", "detach", "publish", "dismiss",
)
# A request built by chaining (client.from(…).insert(…)); a container's insert is not one.
WRITE_CALLS = re.compile(r"\)\s*\.(insert|update|upsert|remove|upload)\s*\(")
METHOD_DEF = re.compile(r"^[^\s/#][^;{}]*?\b(\w*Repository)::(\w+)\s*\(", re.M)
REPOSITORY_HANDLE = re.compile(
    r"(?:std::shared_ptr<\s*(?:const\s+)?\w*Repository\s*>|\w*Repository\s*[&*])\s*(?:const\s+)?(\w+)\s*[=;({,)]"
    r"|(?:auto|const\s+auto)\s*[&*]?\s*(\w+)\s*=\s*\*?[\w.>-]*read\(\s*\w*[Rr]epositoryProvider")
PROVIDER_CALL = r"read\(\s*\w*[Rr]epositoryProvider\w*(?:\([^()]*\))?\s*\)"


def is_write_name(name):
    lowered = name[0].lower() + name[1:]
    return any(lowered == verb or (lowered.startswith(verb) and lowered[len(verb)].isupper()) for verb in WRITE_VERBS)


def body_after(text, start):
    """The text of the function body that starts at the first '{' after `start`."""
    open_at = text.find("{", start)
    if open_at < 0:
        return ""
    depth = 0
    for index in range(open_at, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return text[open_at:index + 1]
    return text[open_at:]


def writing_methods(app):
    """Names of repository methods that write, with the methods whose body writes under a reading name."""
    writes = set()
    misnamed = []
    for source in sorted(app.glob("**/data/*.cpp")):
        if "tests" in source.relative_to(app).parts:
            continue
        text = source.read_text(encoding="utf-8")
        for match in METHOD_DEF.finditer(text):
            name = match.group(2)
            if name.startswith("_"):
                continue  # a private helper: presentation code cannot call it
            if is_write_name(name):
                writes.add(name)
            elif WRITE_CALLS.search(body_after(text, match.end())):
                writes.add(name)
                misnamed.append(f"{source.relative_to(app)}: {match.group(1)}::{name} writes under a reading name")
    for header in sorted(app.glob("**/data/*repository*.h")):
        if "tests" in header.relative_to(app).parts:
            continue
        for name in re.findall(r"QCoro::Task<[^;]*?>\s+(\w+)\s*\(", header.read_text(encoding="utf-8")):
            if is_write_name(name):
                writes.add(name)
    return writes, misnamed


def presentation_sources(app):
    for source in sorted(app.rglob("*")):
        if source.suffix not in (".cpp", ".h"):
            continue
        parts = source.relative_to(app).parts
        if "tests" in parts:
            continue
        if "presentation" in parts or parts[:2] == ("shared", "widgets") or parts[0] == "shell":
            yield source


def refusals(app):
    writes, found = writing_methods(app)
    write_names = "|".join(sorted(writes, key=len, reverse=True))
    for source in presentation_sources(app):
        text = blank_comments(source.read_text(encoding="utf-8"), keep_strings=True)
        where = source.relative_to(app)
        handles = {m.group(1) or m.group(2) for m in REPOSITORY_HANDLE.finditer(text)}
        receivers = [re.escape(h) for h in handles if h] + [PROVIDER_CALL]
        call = re.compile(r"(?:%s)\s*(?:->|\.)\s*(%s)\s*\(" % ("|".join(receivers), write_names))
        for match in call.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            found.append(f"{where}:{line}: a repository write ({match.group(1)}) from presentation code; "
                         f"start a session job instead")
        for match in re.finditer(r"\bfollowedBy\s*\(", text):
            line = text.count("\n", 0, match.start()) + 1
            found.append(f"{where}:{line}: an inline write follow-up (followedBy) in presentation code; "
                         f"the session job that writes reads again")
    return found


def main():
    app = pathlib.Path(sys.argv[1])
    found = refusals(app)
    try:
        for line in found:
            print(line)
    except BrokenPipeError:
        pass
    if found:
        print(f"{len(found)} refused")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
