#!/usr/bin/env python3
"""The Android app's backup rules keep the player's progress and nothing else the app writes.

The manifest names two rule files (android:fullBackupContent before Android 12, android:dataExtractionRules
from Android 12 on: its cloud backup and its device transfer). In each set of rules:

  - every <exclude> lies inside an <include> of its domain when there are includes (the Android build
    refuses a release otherwise: an include list already leaves out everything it does not name);
  - the progress folder the activity keeps in its files folder is backed up;
  - every other folder the activity makes in its files folder (the unpacked resources and the folder they
    are unpacked into) is not: it comes with every install.

The folders are read from the activity's source, so the rules are checked against what the app writes.

    android_backup_rules.py ANDROID_APP_MAIN_FOLDER
"""
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

ANDROID = "{http://schemas.android.com/apk/res/android}"


def fail(message):
    print(f"android backup rules: {message}", file=sys.stderr)
    sys.exit(1)


def folders_of_the_app(java_folder):
    """The progress folder and the other folders made in the app's files folder, from the activity."""
    sources = "\n".join(p.read_text(encoding="utf-8") for p in sorted(java_folder.rglob("*.java")))
    progress = re.findall(r'File data = new File\(getFilesDir\(\), "([^"]+)"\)', sources)
    if len(progress) != 1:
        fail(f"the activity's progress folder (File data = new File(getFilesDir(), ...)) not found in {java_folder}")
    made = set(re.findall(r'new File\((?:files|getFilesDir\(\)|context\.getFilesDir\(\)), "([^"]+)"\)', sources))
    others = sorted(made - set(progress))
    if not others:
        fail(f"no other folder of the app's files folder found in {java_folder}")
    return progress[0], others


def inside(path, folder):
    folder = folder.strip("/")
    path = path.strip("/")
    return folder in ("", ".") or path == folder or path.startswith(folder + "/")


def check_rules(where, section, progress, others):
    includes = [(e.get("domain"), e.get("path", "")) for e in section.findall("include")]
    excludes = [(e.get("domain"), e.get("path", "")) for e in section.findall("exclude")]
    for domain, path in excludes:
        if includes and not any(d == domain and inside(path, p) for d, p in includes):
            fail(f"{where}: the excluded {domain} path '{path}' is not in an included path")

    def backed_up(folder):
        included = not includes or any(d == "file" and (inside(folder, p) or inside(p, folder)) for d, p in includes)
        excluded = any(d == "file" and inside(folder, p) for d, p in excludes)
        return included and not excluded

    if not backed_up(progress):
        fail(f"{where}: the progress folder files/{progress} is not backed up")
    for folder in others:
        if backed_up(folder):
            fail(f"{where}: files/{folder} is backed up, though every install brings it")


def main():
    if len(sys.argv) != 2:
        fail("usage: android_backup_rules.py ANDROID_APP_MAIN_FOLDER")
    main_folder = Path(sys.argv[1])
    progress, others = folders_of_the_app(main_folder / "java")
    try:
        application = ElementTree.parse(main_folder / "AndroidManifest.xml").getroot().find("application")
    except (OSError, ElementTree.ParseError) as e:
        fail(f"cannot read the manifest: {e}")
    if application is None:
        fail("the manifest has no <application>")

    def rules(attribute, root_name):
        name = application.get(ANDROID + attribute, "")
        if not name.startswith("@xml/"):
            fail(f"the manifest names no rule file in android:{attribute}")
        path = main_folder / "res" / "xml" / (name[len("@xml/"):] + ".xml")
        try:
            root = ElementTree.parse(path).getroot()
        except (OSError, ElementTree.ParseError) as e:
            fail(f"cannot read {path}: {e}")
        if root.tag != root_name:
            fail(f"{path}: the root element is <{root.tag}>, not <{root_name}>")
        return path, root

    path, root = rules("fullBackupContent", "full-backup-content")
    check_rules(path.name, root, progress, others)
    path, root = rules("dataExtractionRules", "data-extraction-rules")
    for kind in ("cloud-backup", "device-transfer"):
        section = root.find(kind)
        if section is None:
            fail(f"{path.name}: no <{kind}>")
        check_rules(f"{path.name} <{kind}>", section, progress, others)
    print(f"android backup rules: files/{progress} backed up; {', '.join('files/' + f for f in others)} not")


if __name__ == "__main__":
    main()
