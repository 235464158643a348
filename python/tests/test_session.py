"""Sessions from Python: controls by name, session files, and the dialogs' refusals."""

import pytest

import quelm


def test_controls_read_and_set_as_text_through_the_dialogs_handlers():
    s = quelm.Session()
    s["FormIns.V"] = 0.05
    assert s["FormIns.V"] == "0.05"
    s["FormIns.Estep"] = "0.002"
    s["FormTech.optTech(4)"] = True          # an option is selected with 1
    assert s["FormTech.optTech"] == "4"
    s["FormMech.CheckDigital"] = False
    assert s["FormMech.CheckDigital"] == "0"
    assert "FormExpr.CheckFitted(7)" in s.controls()


def test_session_files_round_trip(tmp_path):
    s = quelm.Session()
    s["FormIns.V"] = 0.02
    s["FormIns.ComboScan"] = "cycle"
    s["FormExpr.Eze(1)"] = 0.125
    s.save(tmp_path / "a.qss")
    t = quelm.Session(tmp_path / "a.qss")
    assert (t["FormIns.V"], t["FormIns.ComboScan"], t["FormExpr.Eze(1)"]) == \
        ("0.02", "cycle", "0.125")
    assert t.text() == s.text()


@pytest.mark.parametrize("address, value, message", [
    ("FormMech.CheckDigital", 2, 'FormMech.CheckDigital: a tick must be 1 (ticked) or 0 (clear), not "2"'),
    ("FormTech.optTech", 9, "FormTech.optTech: the option must be a number from 1 to 5, not \"9\""),
    ("FormIns.ComboScan", "twice", 'FormIns.ComboScan: "twice" is not an item of the list'),
    ("FormIns.V", "2,5", 'FormIns.V is not a number: "2,5" (a decimal comma is the likely cause'),
])
def test_values_a_control_cannot_take_are_refused_with_the_message(address, value, message):
    s = quelm.Session()
    before = s[address]
    with pytest.raises(quelm.QuelmError) as error:
        s[address] = value
    assert str(error.value).startswith(message)
    assert s[address] == before


def test_unknown_names_are_key_errors_naming_the_spelling_meant():
    s = quelm.Session()
    with pytest.raises(KeyError, match="did you mean FormIns"):
        s["formins.V"]
    with pytest.raises(KeyError):
        s["FormIns.Nothing"] = 1


@pytest.mark.parametrize("value", ["-1", ""])
def test_a_value_the_dialogs_reject_raises_their_message_at_the_run(value, batch):
    shown = batch(f'set FormIns.V = "{value}"\nrun mnuSimulate\n', status=3)
    s = quelm.Session()
    s["FormIns.V"] = value
    with pytest.raises(quelm.QuelmError) as error:
        s.simulate()
    assert "Message: " + str(error.value) in shown
    s["FormIns.V"] = 0.1
    assert len(s.simulate().I) > 0


def test_a_refused_session_file_names_its_line_and_changes_nothing(tmp_path):
    s = quelm.Session()
    s["FormIns.V"] = 0.02
    good = tmp_path / "good.qss"
    s.save(good)
    bad = tmp_path / "bad.qss"
    bad.write_text(good.read_text().replace("V = 0.02", "V = warm"))
    t = quelm.Session()
    t["FormIns.V"] = 0.3
    with pytest.raises(quelm.QuelmError, match=r"Open Session Error: .*bad.qss, line \d+"):
        t.load(bad)
    assert t["FormIns.V"] == "0.3"
    with pytest.raises(quelm.QuelmError):
        t.load(tmp_path / "missing.qss")
