#!/usr/bin/env python3
"""Reads the JSON lines of vantrel-cli --stats=json back with a JSON parser
and checks each against the schema and the account's sums; with more than
one, the last must be the batch's total of the others.
    account_json_check.py SCHEMA REPORT
REPORT: standard output; its lines that begin with "{" are the accounts.
Prints the file and the kept count of each account, and the file of each
line of a failure with its error."""
import json
import re
import sys

REASONS = ["short", "talker", "comma", "no_checksum", "bad_digits", "wrong_checksum", "unended"]


def validate(value, schema, root, where, problems):
    """The keywords the schema uses: $ref, const, type, required, properties,
    additionalProperties, minimum, maxProperties, pattern and oneOf."""
    if "$ref" in schema:
        schema = root["$defs"][schema["$ref"].split("/")[-1]]
    if "oneOf" in schema:
        fits = [not validate_alone(value, branch, root) for branch in schema["oneOf"]]
        if fits.count(True) != 1:
            problems.append(f"{where}: fits {fits.count(True)} of the oneOf branches, not one")
    if "maxProperties" in schema and isinstance(value, dict) and len(value) > schema["maxProperties"]:
        problems.append(f"{where}: more than {schema['maxProperties']} members")
    if "const" in schema and value != schema["const"]:
        problems.append(f"{where}: {value!r} is not {schema['const']!r}")
    types = schema.get("type")
    if types is not None:
        names = {"object": dict, "string": str, "null": type(None), "integer": int, "number": (int, float)}
        allowed = [types] if isinstance(types, str) else types
        if not any(isinstance(value, names[t]) and not isinstance(value, bool) for t in allowed):
            problems.append(f"{where}: {value!r} is not of type {types}")
            return
    if "pattern" in schema and isinstance(value, str) and not re.search(schema["pattern"], value):
        problems.append(f"{where}: {value!r} does not match {schema['pattern']}")
    if "minimum" in schema and isinstance(value, int) and value < schema["minimum"]:
        problems.append(f"{where}: {value} is below {schema['minimum']}")
    if isinstance(value, dict):
        for name in schema.get("required", []):
            if name not in value:
                problems.append(f"{where}: no member {name}")
        properties = schema.get("properties", {})
        extra = schema.get("additionalProperties", True)
        for name, member in value.items():
            if name in properties:
                validate(member, properties[name], root, f"{where}.{name}", problems)
            elif extra is False:
                problems.append(f"{where}: member {name} is not in the schema")
            elif isinstance(extra, dict):
                validate(member, extra, root, f"{where}.{name}", problems)


def validate_alone(value, schema, root):
    """The problems of value against schema, kept apart."""
    problems = []
    validate(value, schema, root, "", problems)
    return problems


def check_sums(account, where, problems, batch):
    dropped = account["dropped"]
    if account["lines"] != account["kept"] + account["cut"] + sum(dropped.values()):
        problems.append(f"{where}: lines is not kept + cut + the dropped")
    counts = dict(dropped, cut=account["cut"])
    if set(account["first"]) != {reason for reason, count in counts.items() if count > 0}:
        problems.append(f"{where}: first has {sorted(account['first'])}, the counts above 0 {counts}")
    for member in ["first", "last", "dropped_addresses"]:
        if set(account[member]) != set(account["first"]):
            problems.append(f"{where}: {member} has {sorted(account[member])}, first {sorted(account['first'])}")
    for member in ["first", "last"]:
        for reason, spot in account[member].items():
            if ("file" in spot) != batch:
                problems.append(f"{where}: {member}.{reason} {'lacks' if batch else 'has'} a file")
            if (spot["line"], spot["offset"]) < (account["first"][reason]["line"], account["first"][reason]["offset"]) and not batch:
                problems.append(f"{where}: {member}.{reason} stands before the first")
    for reason, addresses in account["dropped_addresses"].items():
        if sum(addresses.values()) != counts[reason] or list(addresses.values()) != sorted(addresses.values(), reverse=True):
            problems.append(f"{where}: dropped_addresses.{reason} does not add up to its count, most frequent first")
    rejected = account["lines"] - account["kept"]
    runs = account["runs"]
    if (runs["count"] == 0) != (rejected == 0) or (runs["longest"] is not None and runs["longest"]["lines"] > rejected):
        problems.append(f"{where}: runs {runs} do not fit {rejected} rejected lines")
    if account["stretch"]["bytes"] > account["bytes"]["input"] and not batch:
        problems.append(f"{where}: the stretch is longer than the input")
    if sum(account["encapsulated"]["addresses"].values()) != account["encapsulated"]["lines"]:
        problems.append(f"{where}: encapsulated addresses do not add up to its lines")
    repaired = account["repaired"]
    if repaired["count"] > account["kept"] or (repaired["count"] == 0) != (repaired["line"] is None):
        problems.append(f"{where}: repaired {repaired} does not fit {account['kept']} kept")
    addresses = list(account["addresses"].values())
    if sum(addresses) != account["kept"] or addresses != sorted(addresses, reverse=True):
        problems.append(f"{where}: addresses do not add up to kept, most frequent first: {account['addresses']}")
    if set(account["time"]["reasons"]) != set(account["first"]):
        problems.append(f"{where}: time.reasons has {sorted(account['time']['reasons'])}, first {sorted(account['first'])}")
    octets = account["bytes"]
    if octets["input"] != octets["candidates"] + octets["nonprintable"] + octets["outside"]:
        problems.append(f"{where}: bytes.input is not the sum of the others")


def main():
    with open(sys.argv[1]) as schema_file:
        schema = json.load(schema_file)
    with open(sys.argv[2], encoding="ascii") as report:
        accounts = [json.loads(line) for line in report if line.startswith("{")]
    problems = []
    if not accounts:
        problems.append("no account in the report")
    for number, account in enumerate(accounts, 1):
        where = f"account {number}"
        validate(account, schema, schema, where, problems)
        if not problems and "lines" in account:
            check_sums(account, where, problems, batch=account["file"] is None)
    # A file that failed unread has no account to add up.
    failures = [account for account in accounts if "lines" not in account]
    accounts = [account for account in accounts if "lines" in account]
    if len(accounts) > 1 and not problems:
        *inputs, batch = accounts
        if batch["file"] is not None or any(a["file"] is None for a in inputs):
            problems.append("the batch's total is not last, or not alone")
        for name in ["lines", "kept", "tails", "cut"]:
            if batch[name] != sum(a[name] for a in inputs):
                problems.append(f"batch: {name} is not the sum of the inputs'")
        if batch["encapsulated"]["lines"] != sum(a["encapsulated"]["lines"] for a in inputs):
            problems.append("batch: encapsulated.lines is not the sum of the inputs'")
        for group in ["runs", "repaired"]:
            if batch[group]["count"] != sum(a[group]["count"] for a in inputs):
                problems.append(f"batch: {group}.count is not the sum of the inputs'")
        if batch["stretch"]["bytes"] != max(a["stretch"]["bytes"] for a in inputs):
            problems.append("batch: the stretch is not the longest of the inputs'")
        for group in ["dropped", "bytes"]:
            for name in batch[group]:
                if batch[group][name] != sum(a[group][name] for a in inputs):
                    problems.append(f"batch: {group}.{name} is not the sum of the inputs'")
        for reason, spot in batch["first"].items():
            owner = next(a for a in inputs if reason in a["first"])
            if spot != dict(owner["first"][reason], file=owner["file"]):
                problems.append(f"batch: first.{reason} is not that of the first input that has one")
    for problem in problems:
        print(problem)
    if not problems:
        # For the shell test: the file and the kept count of each input.
        for account in accounts:
            print(account["file"], account["kept"])
        for failure in failures:
            print(failure["file"], "failed:", failure["error"])
    return 1 if problems else 0


sys.exit(main())
