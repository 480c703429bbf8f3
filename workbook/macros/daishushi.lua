-- The algebra sheet. The pupil types a polynomial's coefficients into
-- B26:I26, an expression into D14 and its unknowns' values into B18:B22; a
-- change of any of them asks the toolbox to work the sheet again.
local inputs = { "B26:I26", "D14", "B18:B22" }

-- The toolbox hands an expression the host cannot read back to its caller,
-- with the host's events and screen updating still off: the sheet says so in
-- its message cell and in the value's place, so that the value of the
-- previous expression does not stand beside the new one.
local rejected_message = "对不起，代数式输入有误，请检查更正后再键入。"
local rejected_value = "代数式有误"

function Worksheet_Change(target)
  if not input_touched(target, inputs) then return end
  if not _G.romvek then return serve_input_change(target, "daishushi", inputs) end
  if pcall(serve_input_change, target, "daishushi", inputs) then return end
  local sheet = target.Worksheet
  sheet:Range("K17").Value = rejected_value
  sheet:Range("B23").Value = rejected_message
  Application.ScreenUpdating = true
  Application.EnableEvents = true
end
