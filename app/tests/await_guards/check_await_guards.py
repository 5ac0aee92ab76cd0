#!/usr/bin/env python3
"""Fails on awaits that can touch a page, dialog or widget after it is gone.

Two faults are reported, each as file:line:
  * a bare co_await in a coroutine that is a member of a QObject class (or a lambda coroutine in one that
    captures `this`, or the object under another name: `[page = this]`, a `QPointer<...> self(this)` or a
    parameter of the class's own pointer type) under features/*/presentation/, features/*/application/,
    shared/widgets/, shell/ or ringlane/: such an await must read `co_await whileAlive(this, ...)` (or
    `whileAlive(<that name>, ...)`), so the coroutine resumes only while its owner lives;
  * an await on a dialog (or anything) deleted on close: it is deleted before its queued `finished`
    arrives, so the awaiting coroutine never resumes;
  * a coroutine under those folders keeping a QPointer to its own object (`QPointer<X> self(this)`) to
    check after an await: whileAlive is the one guard, and after it the object is there;
  * a handler that would catch OwnerGone, thrown by an await through whileAlive once the owner has gone
    (`catch (...)`, `catch (const std::exception&)`), with no `catch (const OwnerGone&) { throw; }` before
    it: it would run the gone owner's code;
  * anywhere in the application and its libraries, a lambda that copies what it captures written inside
    an awaiting statement (`co_await f(x, [id] { ... })`): g++ 12 destroys such a temporary twice once
    the await resumes, which releases the captured values twice (a QString shared with a page is freed
    under it). Make the task first, then await it by name.
A session job's member coroutine awaits through its own `step(...)`, which is guarded as whileAlive is.

Usage: check_await_guards.py APP_DIR   (the folder holding features/ and shared/; its sibling libs/ is
read for the last fault too)
"""

import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "source_text"))
from cpp_text import blank_comments  # noqa: E402

SCOPES = ("features/*/presentation", "features/*/application", "shared/widgets", "shell", "ringlane")
GUARD = re.compile(r"whileAlive\s*\(\s*(\w+)\s*,")
DELETE_ON_CLOSE = re.compile(r"setAttribute\s*\(\s*Qt::WA_DeleteOnClose\s*(?:,\s*true\s*)?\)")
LAMBDA_CORO = re.compile(r"->\s*QCoro::Task\b[^{};]*\{")
IDENT = re.compile(r"[A-Za-z_]\w*")


def matching_brace(code, open_at):
    depth = 0
    for k in range(open_at, len(code)):
        if code[k] == "{":
            depth += 1
        elif code[k] == "}":
            depth -= 1
            if depth == 0:
                return k
    return len(code) - 1


class Scope:
    def __init__(self, kind, name, header, start, end):
        self.kind, self.name, self.header, self.start, self.end = kind, name, header, start, end


def top_scopes(code):
    """Yields the namespaces, classes and function bodies of a translation unit, classes with their members."""
    found = []

    def walk(begin, end, owner):
        last = begin
        k = begin
        while k < end:
            c = code[k]
            if c in ";}":
                last = k + 1
            elif c == "{":
                header = code[last:k].strip()
                close = matching_brace(code, k)
                if re.match(r"^(inline\s+)?namespace\b|^extern\s+\"", header) or header.startswith("namespace"):
                    walk(k + 1, close, owner)
                elif re.search(r"\benum\b", header):
                    pass
                elif re.search(r"\b(class|struct|union)\s+(\w+)[^()]*$", header) and "(" not in header.split(":")[0]:
                    name = re.search(r"\b(?:class|struct|union)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::|$)", header)
                    name = name.group(1) if name else ""
                    found.append(Scope("class", name, header, k, close))
                    walk(k + 1, close, name)
                elif header.endswith("=") or "(" not in header:
                    # An initializer: lambdas in it are read like those in a free function.
                    found.append(Scope("function", "", header, k, close))
                else:
                    found.append(Scope("function", owner, header, k, close))
                last = close + 1
                k = close
            k += 1

    walk(0, len(code), "")
    return found


def function_name(scope):
    """(class, method) of a function body: qualified in its header, or the class it is defined in."""
    head = re.sub(r"\s+", " ", scope.header)
    qualified = re.search(r"(\w+)::(~?\w+)\s*\(", head)
    if qualified:
        return qualified.group(1), qualified.group(2)
    plain = re.search(r"(~?\w+)\s*\(", head)
    return scope.name, (plain.group(1) if plain else "")


def line_of(code, offset):
    return code.count("\n", 0, offset) + 1


def lambda_coroutines(code, start, end):
    """(capture list, body open, body close, parameter list) of each lambda coroutine inside [start, end]."""
    lambdas = []
    for m in LAMBDA_CORO.finditer(code, start, end):
        # Walk back over the parameter list to the capture list.
        k = m.start() - 1
        while k > start and code[k] != ")":
            k -= 1
        depth = 0
        while k > start:
            if code[k] == ")":
                depth += 1
            elif code[k] == "(":
                depth -= 1
                if depth == 0:
                    break
            k -= 1
        close = code.rfind("]", start, k)
        open_ = code.rfind("[", start, close)
        if close < 0 or open_ < 0 or code[close + 1:k].strip():
            continue
        body = m.end() - 1
        lambdas.append((code[open_ + 1:close], body, matching_brace(code, body), code[k + 1:m.start()]))
    return lambdas


class Project:
    def __init__(self, app):
        self.app = app
        self.qobjects = set()
        self.statics = set()
        self.deleted_on_close = set()
        bases = {}
        # Classes are declared in headers, and a few private ones in sources.
        for path in list(app.rglob("*.h")) + list(app.rglob("*.cpp")):
            code = blank_comments(path.read_text(encoding="utf-8", errors="replace"))
            for scope in top_scopes(code):
                if scope.kind != "class":
                    continue
                body = code[scope.start:scope.end]
                if re.search(r"\bQ_OBJECT\b|\bQ_GADGET\b", body):
                    self.qobjects.add(scope.name)
                base_list = scope.header.split(":", 1)[1] if ":" in scope.header else ""
                bases.setdefault(scope.name, set()).update(re.findall(r"(\w+)\s*(?:<[^>]*>)?\s*(?:,|$)", base_list))
                for decl in re.finditer(r"\bstatic\s+[^;{}()]*?\b(\w+)\s*\(", body):
                    self.statics.add((scope.name, decl.group(1)))
        changed = True
        while changed:
            changed = False
            for name, parents in bases.items():
                if name not in self.qobjects and any(p in self.qobjects or re.match(r"^Q[A-Z]\w+$", p) for p in parents):
                    self.qobjects.add(name)
                    changed = True
        # Classes that set their own instances to be deleted on close.
        for path in app.rglob("*.cpp"):
            code = blank_comments(path.read_text(encoding="utf-8", errors="replace"))
            for scope in top_scopes(code):
                if scope.kind == "function":
                    owner, _ = function_name(scope)
                    body = code[scope.start:scope.end]
                    if re.search(r"(?<![\w>.])" + DELETE_ON_CLOSE.pattern, body):
                        self.deleted_on_close.add(owner)

    def is_member_coroutine(self, owner, method):
        return owner in self.qobjects and (owner, method) not in self.statics


def awaits_in(code, start, end):
    for m in re.finditer(r"\bco_await\b", code[start:end]):
        yield start + m.start()


def statement_at(code, offset):
    end = offset
    depth = 0
    while end < len(code):
        c = code[end]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c == ";" and depth == 0:
            break
        end += 1
    return code[offset:end]


def check_file(project, path, rel):
    code = blank_comments(path.read_text(encoding="utf-8", errors="replace"))
    problems = []
    scopes = top_scopes(code)
    # An await the reader could not place in a function means the reading went wrong: say so, never pass it.
    for at in awaits_in(code, 0, len(code)):
        if not any(s.kind == "function" and s.start < at < s.end for s in scopes):
            problems.append(f"{rel}:{line_of(code, at)}: co_await outside any function this check could read")
    for scope in scopes:
        if scope.kind != "function":
            continue
        owner, method = function_name(scope)
        lambdas = lambda_coroutines(code, scope.start + 1, scope.end)
        member = project.is_member_coroutine(owner, method)
        # Names the function gives its own object: `QPointer<X> self(this)`, `auto* page = this`.
        aliases = set(re.findall(r"(\w+)\s*(?:\(\s*this\s*\)|\{\s*this\s*\}|=\s*this\s*;)", code[scope.start:scope.end]))

        # Awaits on what is deleted on close: names set so, and names made from them.
        body = code[scope.start:scope.end]
        tainted = set(re.findall(r"(\w+)\s*->\s*" + DELETE_ON_CLOSE.pattern, body))
        for cls in project.deleted_on_close:
            tainted.update(re.findall(r"(\w+)\s*(?:\([^;]*\))?\s*=\s*new\s+" + cls + r"\b", body))
            tainted.update(re.findall(r"QPointer<\s*" + cls + r"\s*>\s*(\w+)", body))
        grew = True
        while grew:
            grew = False
            for m in re.finditer(r"(?:[\w>*&]\s+|[>*&])(\w+)\s*(?:=(?!=)|\()\s*([^;]*);", body):
                if m.group(1) in tainted or m.group(1) in ("if", "while", "for", "switch", "return", "co_return"):
                    continue
                if any(re.search(r"(?<!\w)" + re.escape(t) + r"(?!\w)", m.group(2)) for t in tainted):
                    tainted.add(m.group(1))
                    grew = True

        own_pointer = re.search(r"QPointer\s*<[^<>;]*>\s*(\w+)\s*(?:\(\s*this\s*\)|\{\s*this\s*\}|=\s*this\s*;)", body)
        if own_pointer and any(True for _ in awaits_in(code, scope.start, scope.end)):
            problems.append(f"{rel}:{line_of(code, scope.start + own_pointer.start())}: a QPointer guard "
                            f"'{own_pointer.group(1)}' of its own object in a coroutine: await through "
                            f"whileAlive(this, ...) instead; after it the object is there")

        for at in awaits_in(code, scope.start, scope.end):
            line = line_of(code, at)
            statement = statement_at(code, at)
            names = set(IDENT.findall(statement))
            hit = sorted(names & tainted)
            if owner in project.deleted_on_close and re.search(r"qCoro\s*\(\s*this\b", statement):
                hit.append("this")
            if hit:
                problems.append(f"{rel}:{line}: awaits '{hit[0]}', which is deleted on close: it is gone before its "
                                f"queued 'finished' arrives and the await never resumes; delete it after the await")
            inner = [lam for lam in lambdas if lam[1] < at < lam[2]]
            owners = {"this"}
            if inner:
                captures, params = inner[-1][0], inner[-1][3]
                names = {c.split("=")[0].strip() for c in captures.split(",")}
                # The object under another name: captured as such, or handed in as its own pointer type.
                renamed = (names & aliases) | set(re.findall(r"(\w+)\s*=\s*this\b", captures))
                if owner in project.qobjects:
                    renamed |= set(re.findall(r"(?:QPointer\s*<\s*(?:const\s+)?" + owner + r"\s*>|\b" + owner + r"\s*\*)\s*(\w+)", params))
                owners |= renamed
                guarded_context = (owner in project.qobjects and bool(re.search(r"(^|,)\s*(this|\*this|=|&)\s*(,|$)", captures))) \
                    or bool(renamed)
                where = f"a lambda coroutine capturing [{captures.strip()}] in {owner}::{method}"
            else:
                guarded_context = member
                where = f"member coroutine {owner}::{method}"
            after = code[at + len("co_await"):].lstrip()
            guard = GUARD.match(after)
            # A session job's own step: the job keeps itself until its steps have ended, and a cancelled
            # or stopped job goes no further than the step in hand.
            job_step = member and re.match(r"step\s*\(", after)
            if guarded_context and not job_step and not (guard and guard.group(1) in owners):
                problems.append(f"{rel}:{line}: bare co_await in {where}: write co_await whileAlive(this, ...) so it "
                                f"resumes only while its owner lives (work that must finish anyway goes in the task)")
    return problems


LAMBDA_INTRO = re.compile(r"(?:^|(?<=[(,={;:?!&|]))\s*\[([^\[\]]*)\]\s*(?=\(|\{|mutable\b|->)")


def copied_captures(captures):
    """The captures of a lambda that copy a value: all but `&`, `&name`, `this` and `name = &...`."""
    copies = []
    for capture in (c.strip() for c in captures.split(",")):
        if not capture or capture == "&" or capture == "this" or capture.startswith("&"):
            continue
        if "=" in capture and capture != "=" and capture.split("=", 1)[1].strip().startswith("&"):
            continue
        copies.append(capture)
    return copies


def lambda_copies_in_awaits(code, rel):
    problems = []
    for m in re.finditer(r"\bco_await\b", code):
        # The whole statement: from the start of the expression the await is part of to its end.
        begin = max(code.rfind(";", 0, m.start()), code.rfind("{", 0, m.start()), code.rfind("}", 0, m.start())) + 1
        statement = code[begin:m.start()] + statement_at(code, m.start())
        for lam in LAMBDA_INTRO.finditer(statement):
            copies = copied_captures(lam.group(1))
            if copies:
                problems.append(f"{rel}:{line_of(code, m.start())}: a lambda copying [{', '.join(copies)}] inside an "
                                f"awaiting statement: g++ 12 destroys it twice after the await; make the task "
                                f"first and await it by name")
                break
    return problems


BROAD_HANDLER = re.compile(r"^(\.\.\.|(?:const\s+)?std::exception\s*&.*)$")
PASSES_OWNER_GONE = re.compile(r"^const\s+OwnerGone\s*&\s*$")


def try_blocks(code):
    """(body open, body close, [(handler start, what it catches, handler body)]) of each try block."""
    for m in re.finditer(r"\btry\s*\{", code):
        close = matching_brace(code, m.end() - 1)
        handlers = []
        k = close + 1
        while True:
            h = re.compile(r"\s*catch\s*\(([^)]*)\)\s*\{").match(code, k)
            if not h:
                break
            end = matching_brace(code, h.end() - 1)
            handlers.append((h.start() + len(h.group(0)) - len(h.group(0).lstrip()), h.group(1).strip(),
                             code[h.end():end].strip()))
            k = end + 1
        yield m.end() - 1, close, handlers


def owner_gone_caught(code, rel):
    problems = []
    for open_at, close, handlers in try_blocks(code):
        if not re.search(r"\bwhileAlive\s*\(", code[open_at:close]):
            continue
        for start, caught, body in handlers:
            if PASSES_OWNER_GONE.match(caught):
                if body != "throw;":
                    problems.append(f"{rel}:{line_of(code, start)}: a handler of OwnerGone does more than pass it on "
                                    f"(throw;): the owner is gone")
                break
            if BROAD_HANDLER.match(caught):
                problems.append(f"{rel}:{line_of(code, start)}: catch ({caught}) around an await through whileAlive "
                                f"catches OwnerGone: put catch (const OwnerGone&) {{ throw; }} before it")
                break
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    app = Path(argv[1]).resolve()
    project = Project(app)
    files = sorted({p for scope in SCOPES for base in app.glob(scope) for p in base.rglob("*") if p.suffix in (".cpp", ".h")})
    problems = []
    for path in files:
        problems += check_file(project, path, path.relative_to(app.parent) if app.parent in path.parents else path)
    fixture = app / "tests" / "await_guards" / "fixture"
    everywhere = [p for base in (app, app.parent / "libs") if base.is_dir() for p in sorted(base.rglob("*"))
                  if p.suffix in (".cpp", ".h") and fixture not in p.parents]
    for path in everywhere:
        code = blank_comments(path.read_text(encoding="utf-8", errors="replace"))
        problems += lambda_copies_in_awaits(code, path.relative_to(app.parent))
        problems += owner_gone_caught(code, path.relative_to(app.parent))
    for problem in problems:
        print(problem)
    print(f"{len(files)} files checked, {len(problems)} unguarded await(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
