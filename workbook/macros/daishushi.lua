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

-- What a Chinese input method types into the expression, as the plain
-- characters the toolbox reads: full-width signs, digits and letters, the
-- ideographic space, "×", "÷", "²", "³" and the minus sign "−".
local plain_forms = { ["　"] = "", ["×"] = "*", ["÷"] = "/", ["²"] = "^2", ["³"] = "^3", ["−"] = "-" }

local function plain(text)
  local out = {}
  for _, code in utf8.codes(text) do
    if code >= 0xFF01 and code <= 0xFF5E then
      out[#out + 1] = string.char(code - 0xFEE0)
    else
      local character = utf8.char(code)
      out[#out + 1] = plain_forms[character] or character
    end
  end
  return table.concat(out)
end

-- The pupil sees the expression as the toolbox reads it.
local function write_expression_plainly(sheet)
  local expression = sheet:Range("D14").Value
  if type(expression) ~= "string" or plain(expression) == expression then return end
  Application.EnableEvents = false
  sheet:Range("D14").Value = plain(expression)
  Application.EnableEvents = true
end

function Worksheet_Change(target)
  if not input_touched(target, inputs) then return end
  if input_touched(target, { "D14" }) then write_expression_plainly(target.Worksheet) end
  if not _G.romvek then return serve_input_change(target, "daishushi", inputs) end
  if pcall(serve_input_change, target, "daishushi", inputs) then return end
  local sheet = target.Worksheet
  sheet:Range("K17").Value = rejected_value
  sheet:Range("B23").Value = rejected_message
  Application.ScreenUpdating = true
  Application.EnableEvents = true
end
