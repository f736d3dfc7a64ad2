"""The credits file's sections, as the tools that make shipped files write them."""
import re


def replace_section(credits, heading, section):
    """Puts `section` (its "## heading" line first) in place of the section of that heading in the
    file `credits` (up to the next heading), or before "## Catalogues" when there is none yet."""
    text = open(credits, encoding="utf-8").read()
    m = re.search(r"^## " + re.escape(heading) + r"\n.*?(?=^## |\Z)", text, re.S | re.M)
    if m:
        text = text[:m.start()] + section + "\n" + text[m.end():].lstrip("\n")
    else:
        anchor = text.find("## Catalogues")
        text = text[:anchor] + section + "\n" + text[anchor:]
    open(credits, "w", encoding="utf-8").write(text)
