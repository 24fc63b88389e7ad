#!/usr/bin/env python3
"""Writes the demo data set into demo/Backup_XML/ in the form an import leaves.

Run it again after changing the tables below; scripts/demo-device.sh copies the
result into a fresh device root.
"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "Backup_XML")

DAYS = {1: "Monday", 2: "Tuesday", 3: "Wednesday", 4: "Thursday", 5: "Friday",
        6: "Saturday", 7: "Sunday"}

ENVELOPE = ('<env:Envelope xmlns:env="http://schemas.xmlsoap.org/soap/envelope/" '
            'xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
            'xmlns:enc="http://schemas.xmlsoap.org/soap/encoding/" '
            'xmlns:ns0="urn:Orvik" '
            'env:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">')

# Products: (i, code, description, size, finishing, kind o, norm n, server q)
SHEETS = [
    (101, "BS-W", "Bed sheet white", "160x260", "Folded", "N", 40, 38),
    (102, "PC-W", "Pillow case", "60x80", "Folded", "N", 60, 55),
    (103, "DC-B", "Duvet cover blue", "140x200", "Folded", "N", 25, 20),
    (104, "BL-G", "Blanket grey", "150x220", "Folded", "Y", 0, 6),
    (105, "TW-H", "Hand towel", "50x100", "Rolled", "N", 80, 70),
]
THEATRE = [
    (201, "SG-G", "Surgeon gown green", "L", "Folded", "N", 30, 24),
    (202, "SG-M", "Surgeon gown green", "M", "Folded", "N", 30, 28),
    (203, "DR-S", "Drape sterile", "120x150", "Packed", "Y", 0, 10),
]
BABY = [
    (301, "BB-W", "Baby blanket", "75x100", "Folded", "N", 20, 18),
    (302, "BS-C", "Cot sheet", "70x120", "Folded", "N", 24, 22),
    (303, "BG-Y", "Baby gown yellow", "S", "Hung", "N", 15, 12),
]
CARE = [
    (401, "BS-W", "Bed sheet white", "160x260", "Folded", "N", 30, 30),
    (402, "TW-B", "Bath towel", "70x140", "Rolled", "N", 45, 40),
    (403, "CL-P", "Clothing protector", "ONE", "Folded", "Y", 0, 12),
]
CARE_B = [
    (411, "PC-W", "Pillow case", "60x80", "Folded", "N", 35, 32),
    (412, "WC-W", "Wash cloth", "30x30", "Bagged", "N", 90, 85),
]
HOTEL_1 = [
    (501, "KS-W", "King sheet", "280x300", "Folded", "N", 50, 46),
    (502, "BT-W", "Bath towel & mat set", "70x140", "Folded", "N", 60, 58),
    (503, "BR-W", "Bathrobe", "L", "Hung", "Y", 0, 8),
]
HOTEL_2 = [
    (511, "KS-W", "King sheet", "280x300", "Folded", "N", 50, 44),
    (512, "PC-O", "Oxford pillow case", "50x75", "Folded", "N", 80, 76),
]

# Customers: number, name, id, occupancy, negative stock, days, routes, departments.
# A department: (DeptID, DeptNr, name, occupancy, [(CPID, CPNr, name, products)]).
CUSTOMERS = [
    dict(nr=1045, name="St. Mary's Hospital", id=501, occ="Y", neg="N",
         days=[1, 2, 3, 4, 5, 6, 7], routes=[("R7", "Route 7 North", 801, 0)],
         depts=[(3012, 12, "Surgery & Theatre", 85,
                 [(40, 5, "Linen cupboard", SHEETS), (41, 6, "Theatre store", THEATRE)]),
                (3003, 3, "Maternity", 70, [(42, 1, "Store room", BABY)])]),
    dict(nr=2210, name="Harbour View Care Home", id=502, occ="N", neg="Y",
         days=[1, 3, 5], routes=[("C2", "Coastal route", 802, 0)],
         depts=[(3101, 1, "Residents' wing", 0,
                 [(50, 1, "Cupboard A", CARE), (51, 2, "Cupboard B", CARE_B)])]),
    dict(nr=3300, name="Grand Hotel Aurora", id=503, occ="N", neg="N",
         days=[1, 2, 3, 4, 5, 6, 7], routes=[("H1", "Hotel express", 803, 1)],
         depts=[(3201, 1, "Housekeeping", 0,
                 [(60, 1, "Floor 1", HOTEL_1), (61, 2, "Floor 2", HOTEL_2)])]),
]


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def write(name, text):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(text.encode("latin-1"))


def day_id(cust, day_nr):
    return cust["id"] * 10 + day_nr


def config():
    write("Config.xml",
          "<Config>\r\n\t<FileVersion>7</FileVersion>\r\n\t<PlantNumber>12</PlantNumber>"
          "\r\n\t<PlantName>" + esc("Northside Laundry & Linen") + "</PlantName>"
          "\r\n\t<PlantAddress>14 Mill Lane</PlantAddress>\r\n\t<PlantCity>Riverton</PlantCity>"
          "\r\n\t<PlantState>OR</PlantState>\r\n\t<PlantZip>97001</PlantZip>\r\n</Config>")


def catalog():
    t = "<Catalog>\r\n\t<Custs>"
    for c in CUSTOMERS:
        t += ("\r\n\t\t<Cust>\r\n\t\t\t<CustNr>%d</CustNr>\r\n\t\t\t<CustName>%s</CustName>"
              "\r\n\t\t\t<CustID>%d</CustID>\r\n\t\t\t<Days>" % (c["nr"], esc(c["name"]), c["id"]))
        for d in c["days"]:
            t += ("\r\n\t\t\t\t<Day>\r\n\t\t\t\t\t<DayNr>%d</DayNr>\r\n\t\t\t\t\t<DayDesc>%s</DayDesc>"
                  "\r\n\t\t\t\t\t<DayID>%d</DayID>\r\n\t\t\t\t\t<Routes>"
                  % (d, DAYS[d], day_id(c, d)))
            for code, desc, rid, repl in c["routes"]:
                t += ("\r\n\t\t\t\t\t\t<Route>\r\n\t\t\t\t\t\t\t<RouteCode>%s</RouteCode>"
                      "\r\n\t\t\t\t\t\t\t<RouteDesc>%s</RouteDesc>\r\n\t\t\t\t\t\t\t<RouteID>%d</RouteID>"
                      "\r\n\t\t\t\t\t\t\t<ExpDate></ExpDate>\r\n\t\t\t\t\t\t\t<DelFlag>N</DelFlag>"
                      "\r\n\t\t\t\t\t\t\t<ReplType>%d</ReplType>\r\n\t\t\t\t\t\t</Route>"
                      % (esc(code), esc(desc), rid, repl))
            t += "\r\n\t\t\t\t\t</Routes>\r\n\t\t\t\t</Day>"
        t += "\r\n\t\t\t</Days>\r\n\t\t</Cust>"
    t += "\r\n\t</Custs>\r\n</Catalog>"
    write("Catalog.xml", t)


def products(base, dept_id, cp_id, items, first_ref):
    t = ENVELOPE + "<DeptID>%d</DeptID>\r\n<CPID>%d</CPID>\r\n\t<Prds>" % (dept_id, cp_id)
    for k, (i, code, d, s, f, o, n, q) in enumerate(items):
        t += ('<ns0:Prd id="ID%d"><i>%d</i><c>%s</c><d>%s</d><s>%s</s><f>%s</f><o>%s</o>'
              "<n>%d</n><q>%d</q></ns0:Prd>"
              % (first_ref + k, i, esc(code), esc(d), esc(s), esc(f), o, n, q))
    t += "\r\n\t</Prds>\r\n</env:Envelope>"
    write("%s_%d_%d.xml" % (base, dept_id, cp_id), t)


def customer_files():
    ref = 100
    for c in CUSTOMERS:
        for d in c["days"]:
            for code, desc, rid, repl in c["routes"]:
                base = "%d_%d_%s" % (d, c["nr"], code)
                t = ("<Cust>\r\n\t<CustNr>%d</CustNr>\r\n\t<CustName>%s</CustName>"
                     "\r\n\t<CustID>%d</CustID>\r\n\t<OccYN>%s</OccYN>"
                     "\r\n\t<NegStockYN>%s</NegStockYN>\r\n\t<DayID>%d</DayID>"
                     "\r\n\t<DayNr>%d</DayNr>\r\n\t<DayDesc>%s</DayDesc>"
                     "\r\n\t<CountDate></CountDate>\r\n\t<RouteID>%d</RouteID>"
                     "\r\n\t<RouteCode>%s</RouteCode>\r\n\t<RouteDesc>%s</RouteDesc>"
                     "\r\n\t<ReplType>%d</ReplType>\r\n\t<Depts>"
                     % (c["nr"], esc(c["name"]), c["id"], c["occ"], c["neg"], day_id(c, d), d,
                        DAYS[d], rid, esc(code), esc(desc), repl))
                for dept_id, dept_nr, dept_name, occ, cps in c["depts"]:
                    t += ("\r\n\t\t<Dept>\r\n\t\t\t<DeptID>%d</DeptID>\r\n\t\t\t<DeptNr>%d</DeptNr>"
                          "\r\n\t\t\t<DeptName>%s</DeptName>\r\n\t\t\t<Occ>%d</Occ>\r\n\t\t\t<CPs>"
                          % (dept_id, dept_nr, esc(dept_name), occ))
                    for cp_id, cp_nr, cp_name, items in cps:
                        t += ("\r\n\t\t\t\t<CP>\r\n\t\t\t\t\t<CPID>%d</CPID>\r\n\t\t\t\t\t<CPNr>%d</CPNr>"
                              "\r\n\t\t\t\t\t<CPName>%s</CPName>\r\n\t\t\t\t\t<Status>0</Status>"
                              "\r\n\t\t\t\t</CP>" % (cp_id, cp_nr, esc(cp_name)))
                        products(base, dept_id, cp_id, items, ref)
                        ref += len(items)
                    t += "\r\n\t\t\t</CPs>\r\n\t\t</Dept>"
                t += "\r\n\t</Depts>\r\n\t</Cust>"
                write(base + ".xml", t)


if __name__ == "__main__":
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    config()
    catalog()
    customer_files()
